/*
 * Keeps packed lstat answers in slots indexed by path id, and gives one back only while the change
 * journal reports quiet since it was asked. `keep` fills a slot; `find` copies it out, unpacks it
 * and puts it to the journal. The slots, their count and the one device number are shared under
 * the mutex. The moment given to `keep` must precede the lstat, or a change in between would go
 * unnoticed.
 */
#include "repo/scan/known_statuses.h"

#include <algorithm>
#include <ctime>

namespace agendo::scan {

Scope scope_in_folder(const KnownStatus& status)
{
    return status.error != 0 || S_ISDIR(status.info.st_mode) ? Scope::Entries : Scope::Everything;
}

bool can_vouch_for(const KnownStatus& status, const ChangeJournal& journal)
{
    // A failed call left no mode or device to test.
    if (status.error != 0) return true;
    const struct stat& info = status.info;
    // Only regular files are held to one link: a folder's count commonly exceeds 1.
    return !S_ISLNK(info.st_mode) && (!S_ISREG(info.st_mode) || info.st_nlink == 1) &&
           journal.on_root_device(info.st_dev);
}

namespace {

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

timespec time_of(std::int64_t nanoseconds)
{
    return {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000};
}

}  // namespace

KnownStatus KnownStatuses::Kept::status(dev_t device) const
{
    KnownStatus status;
    status.error = error;
    if (error != 0) return status;
    status.info.st_dev = device;
    status.info.st_ino = inode;
    status.info.st_size = size;
    status.info.st_mtim = time_of(modified_ns);
    status.info.st_ctim = time_of(changed_ns);
    status.info.st_mode = mode;
    status.info.st_nlink = links;
    return status;
}

KnownStatuses::KnownStatuses(std::shared_ptr<PathNames> names) : names_(std::move(names)) {}

// `path` must be `folder`, a "/" and a name, as the name is cut out by length: "a/b" in "a" asks
// about "b".
std::optional<KnownStatus> KnownStatuses::find(std::string_view path, std::string_view folder,
                                               const ChangeJournal& journal) const
{
    const PathNames::Id id = names_->find(path);
    if (id == PathNames::none) return std::nullopt;
    Kept kept;
    dev_t device = 0;
    {
        // Copied out so that the journal is asked without the lock. Id 10,000 lies in block 2,
        // slot 1,808.
        const std::lock_guard lock(mutex_);
        const std::size_t block = id / block_size;
        if (block >= blocks_.size() || !blocks_[block] || !(*blocks_[block])[id % block_size].kept) return std::nullopt;
        kept = (*blocks_[block])[id % block_size];
        // Empty only while no found entry was kept, and an error's status ignores it.
        device = device_.value_or(0);
    }
    const KnownStatus status = kept.status(device);
    if (!can_vouch_for(status, journal)) return std::nullopt;
    // An entry missing is vouched for by the folder's entries as a whole: on
    // a folder that ignores case, the name that appears may be spelled otherwise.
    const bool quiet = status.error != 0
                           ? journal.quiet_since(folder, kept.moment, Scope::Entries)
                           : journal.quiet_since(folder, path.substr(folder.size() + 1), kept.moment);
    if (!quiet) return std::nullopt;
    if (status.error == 0 && S_ISDIR(status.info.st_mode) && !journal.quiet_since(path, kept.moment, Scope::Entries)) {
        return std::nullopt;
    }
    return status;
}

void KnownStatuses::keep(std::string_view path, const KnownStatus& status, std::uint64_t moment)
{
    if (status.error == 0 && S_ISLNK(status.info.st_mode)) return;
    const PathNames::Id id = names_->intern(path);
    if (id == PathNames::none) return;
    const struct stat& info = status.info;
    Kept kept{.moment = moment, .error = std::int16_t(status.error), .kept = true};
    if (status.error == 0) {
        kept.inode = info.st_ino;
        kept.size = info.st_size;
        kept.modified_ns = nanoseconds(info.st_mtim);
        kept.changed_ns = nanoseconds(info.st_ctim);
        kept.mode = std::uint16_t(info.st_mode);
        // Unclamped, 65,537 links would wrap to 1 and pass for a single link.
        kept.links = std::uint16_t(std::min<nlink_t>(info.st_nlink, 0xFFFF));
    }
    const std::lock_guard lock(mutex_);
    if (status.error == 0) {
        if (!device_) device_ = info.st_dev;
        // Slots don't hold their device, so this answer would come back with the wrong one.
        if (*device_ != info.st_dev) return;
    }
    if (size_ >= max_entries) {
        // Path ids outlive the clearing, so answers kept again return to the same slots.
        blocks_.clear();
        size_ = 0;
    }
    const std::size_t block = id / block_size;
    // New blocks start null and are allocated on first use, hence the null test in `find`.
    if (block >= blocks_.size()) blocks_.resize(block + 1);
    if (!blocks_[block]) blocks_[block] = std::make_unique<Block>();
    Kept& slot = (*blocks_[block])[id % block_size];
    if (!slot.kept) ++size_;
    slot = kept;
}

std::size_t KnownStatuses::size() const
{
    const std::lock_guard lock(mutex_);
    return size_;
}

}  // namespace agendo::scan
