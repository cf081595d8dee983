// What a kept walk depends on: the folders whose notices make it stale, each
// kept as an id of the repo's path table, and the sets of the walks made or
// found inside it, shared rather than copied: a folder's item walk is kept
// once, whether asked for alone or inside the walk that collects its ids.
#pragma once

#include "repo/scan/change_journal.h"
#include "repo/scan/path_names.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agendo::scan {

// What a walk being made depends on, as it goes.
struct Dependencies {
    std::vector<std::pair<PathNames::Id, Scope>> folders;  // in the order met, repeats allowed
    std::vector<std::shared_ptr<const DependencySet>> nested;
    // Something no journal can vouch for (a folder it can't watch, a link's target).
    bool on_disk = false;
    std::string last_folder;  // the folder `folders` ends with
};

class DependencySet {
public:
    DependencySet(std::shared_ptr<const PathNames> names, const Dependencies& recorded);

    // The widest scope asked in `folder`, here or in a nested set; none when
    // nothing depends on it.
    std::optional<Scope> scope_of(std::string_view folder) const;
    // `quiet` holds for every folder depended on, with its scope; false when
    // something depends on the disk.
    bool all_quiet(const std::function<bool(std::string_view folder, Scope scope)>& quiet) const;

private:
    std::shared_ptr<const PathNames> names_;
    std::vector<std::pair<PathNames::Id, Scope>> folders_;  // by id, each once with its widest scope
    std::vector<std::shared_ptr<const DependencySet>> nested_;
    bool on_disk_ = false;
};

}  // namespace agendo::scan
