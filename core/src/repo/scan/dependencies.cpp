#include "repo/scan/dependencies.h"

#include <algorithm>

namespace agendo::scan {

DependencySet::DependencySet(std::shared_ptr<const PathNames> names, const Dependencies& recorded)
    : names_(std::move(names)), folders_(recorded.folders), nested_(recorded.nested), on_disk_(recorded.on_disk)
{
    // Everything sorts after Entries: the last of each folder's run is its widest scope.
    std::sort(folders_.begin(), folders_.end());
    std::vector<std::pair<PathNames::Id, Scope>> widest;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        if (i + 1 == folders_.size() || folders_[i + 1].first != folders_[i].first) widest.push_back(folders_[i]);
    }
    widest.shrink_to_fit();
    folders_ = std::move(widest);
    std::sort(nested_.begin(), nested_.end());
    nested_.erase(std::unique(nested_.begin(), nested_.end()), nested_.end());
    nested_.shrink_to_fit();
}

std::optional<Scope> DependencySet::scope_of(std::string_view folder) const
{
    std::optional<Scope> widest;
    const PathNames::Id id = names_->find(folder);
    if (id != PathNames::none) {
        const auto at = std::lower_bound(folders_.begin(), folders_.end(), std::pair(id, Scope::Entries));
        if (at != folders_.end() && at->first == id) widest = at->second;
    }
    for (const auto& set : nested_) {
        if (widest == Scope::Everything) break;
        if (const auto scope = set->scope_of(folder); scope && (!widest || *scope == Scope::Everything)) widest = scope;
    }
    return widest;
}

bool DependencySet::all_quiet(const std::function<bool(std::string_view folder, Scope scope)>& quiet) const
{
    if (on_disk_) return false;
    for (const auto& [id, scope] : folders_) {
        if (!quiet(names_->path(id), scope)) return false;
    }
    return std::all_of(nested_.begin(), nested_.end(), [&](const auto& set) { return set->all_quiet(quiet); });
}

}  // namespace agendo::scan
