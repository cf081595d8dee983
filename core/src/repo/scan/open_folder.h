// One folder held open while its entries are looked at: probes go by name
// relative to it, so no path is walked again from the top for each.
#pragma once

#include "repo/items/items.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::scan {

namespace fs = std::filesystem;

class OpenFolder {
public:
    struct Entry {
        std::string name;    // the real bytes
        unsigned char type;  // DT_*, the entry's own type: a link is a link
    };

    // A folder that can't be opened has no entries and answers no probe.
    explicit OpenFolder(const fs::path& folder);
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    // The entries in byte order of their names; none when it can't be listed.
    std::vector<Entry> entries();

    // The status of `name` inside the folder, of a link itself unless `follow`.
    bool status(std::string_view name, bool follow, struct stat& info) const;

    // `items::item_file_in` of subfolder `name` (whose path is `subfolder`): the
    // first item file name that is a regular file there, links followed. Its
    // own status comes along when it isn't a link.
    std::optional<items::ItemFile> item_file_of(const std::string& name, const fs::path& subfolder) const;

private:
    DIR* dir_;
};

}  // namespace agendo::scan
