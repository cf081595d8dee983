#include "repo/scan/known_statuses.h"

namespace agendo::scan {

Scope scope_in_folder(const KnownStatus& status)
{
    return status.error != 0 || S_ISDIR(status.info.st_mode) ? Scope::Entries : Scope::Everything;
}

bool can_vouch_for(const KnownStatus& status, const ChangeJournal& journal)
{
    if (status.error != 0) return true;
    const struct stat& info = status.info;
    return !S_ISLNK(info.st_mode) && (!S_ISREG(info.st_mode) || info.st_nlink == 1) &&
           journal.on_root_device(info.st_dev);
}

std::optional<KnownStatus> KnownStatuses::find(std::string_view path, std::string_view folder,
                                               const ChangeJournal& journal) const
{
    Kept kept;
    {
        const std::lock_guard lock(mutex_);
        const auto found = kept_.find(path);
        if (found == kept_.end()) return std::nullopt;
        kept = found->second;
    }
    if (!can_vouch_for(kept.status, journal)) return std::nullopt;
    // An entry missing is vouched for by the folder's entries as a whole: on
    // a folder that ignores case, the name that appears may be spelled otherwise.
    const bool quiet = kept.status.error != 0
                           ? journal.quiet_since(folder, kept.moment, Scope::Entries)
                           : journal.quiet_since(folder, path.substr(folder.size() + 1), kept.moment);
    if (!quiet) return std::nullopt;
    if (kept.status.error == 0 && S_ISDIR(kept.status.info.st_mode) &&
        !journal.quiet_since(path, kept.moment, Scope::Entries)) {
        return std::nullopt;
    }
    return kept.status;
}

void KnownStatuses::keep(std::string_view path, const KnownStatus& status, std::uint64_t moment)
{
    if (status.error == 0 && S_ISLNK(status.info.st_mode)) return;
    const std::lock_guard lock(mutex_);
    if (kept_.size() >= max_entries) kept_.clear();
    kept_.insert_or_assign(std::string(path), Kept{status, moment});
}

std::size_t KnownStatuses::size() const
{
    const std::lock_guard lock(mutex_);
    return kept_.size();
}

}  // namespace agendo::scan
