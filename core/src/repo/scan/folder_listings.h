// What folders hold, listed once and kept by the repo. Adding, removing or
// renaming an entry changes its folder's times, so a listing is used again
// only while the folder keeps its stamp (stamp.h), and a folder looked at
// costs one status call instead of an open, two reads and a close: the
// generated 10,000-item repo has 2,000 code folders that every scan looks into.
// An entry's type is its own: a link is a link, followed only by the readers.
#pragma once

#include "repo/scan/path_names.h"
#include "repo/scan/stamp.h"

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace agendo::scan {

namespace fs = std::filesystem;

struct WalkContext;

struct FolderEntry {
    std::string_view name;  // the real bytes, held by the listing
    unsigned char type;     // DT_DIR, DT_REG, DT_LNK or another DT_*
};

// One folder's entries but "." and "..", as the folder was when listed.
// Moved, never copied: the entries' names point into it.
struct Listing {
    bool listed = false;  // false: the folder couldn't be opened or read
    // The folder's stamp taken before it was listed; none when listed without the repo's cache.
    std::optional<Stamp> stamp;
    std::vector<FolderEntry> entries;    // in directory order
    std::vector<std::uint32_t> by_name;  // indexes of `entries` in byte order of their names
    // The names, one after another: a kept folder of 500 items costs one allocation for them.
    std::unique_ptr<char[]> names;

    Listing() = default;
    Listing(Listing&&) = default;
    Listing& operator=(Listing&&) = default;

    // The entry called `name`; none when there is none.
    const FolderEntry* find(std::string_view name) const;
};

// Lists `folder` (links followed) now. A temporary file of an atomic write
// met there that was abandoned (untouched for an hour: its writer was killed)
// is removed and left out, where the folder was reached without a link: one
// on the way may lead out of the repo, where nothing is the repo's to remove.
Listing list_folder(const fs::path& folder);

// Removes the abandoned temporary files, as `list_folder` does, of the folder
// `name` below the folder held open as `above` (or AT_FDCWD), `folder` by its
// path, and of its "images" and "attachments" folders, none of them followed
// when a link. For item folders, which are never listed: read for their item
// file alone, they are swept each time that file is read anew.
void sweep_abandoned(int above, const char* name, const fs::path& folder);

// The entry `name` of `folder` is a regular file, links followed. Asks the
// disk only about a link, or when the folder couldn't be listed; `context`,
// when given, records that it did (no journal vouches for a link's target).
bool is_regular_in(const fs::path& folder, const Listing& listing, std::string_view name,
                   WalkContext* context = nullptr);
// The same, and a link counts only when its real path stays inside `real_root`.
bool is_regular_inside(const fs::path& real_root, const fs::path& folder, const Listing& listing,
                       std::string_view name, WalkContext* context = nullptr);
// `entry` of `folder` is a folder, links followed.
bool is_directory(const fs::path& folder, const FolderEntry& entry, WalkContext* context = nullptr);
// `entry` of `folder` is a regular file, links followed.
bool is_regular(const fs::path& folder, const FolderEntry& entry, WalkContext* context = nullptr);

// Thread-safe; bounded by `max_folders`.
class FolderListings {
public:
    // About 150 bytes a folder besides its entries, some 30 bytes each with their names.
    static constexpr std::size_t max_folders = 50000;

    explicit FolderListings(std::shared_ptr<PathNames> names = std::make_shared<PathNames>());

    // The listing of `folder` (whose status, links followed, is `info`) as it
    // is now: the kept one while the folder's stamp is unchanged, else listed anew.
    std::shared_ptr<const Listing> get(const fs::path& folder, const struct stat& info);

    std::size_t size() const;

private:
    struct Kept {
        Stamp stamp;
        std::shared_ptr<const Listing> listing;
    };

    const std::shared_ptr<PathNames> names_;
    mutable std::mutex mutex_;
    std::unordered_map<PathNames::Id, Kept> kept_;  // by the folder's id in `names_`
};

}  // namespace agendo::scan
