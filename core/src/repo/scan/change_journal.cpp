#include "repo/scan/change_journal.h"

#include "repo/scan/dependencies.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace agendo::scan {

using scrivlet::files::FileDescriptor;

namespace {

constexpr std::uint32_t watched_changes = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                          IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t watch_flags = watched_changes | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// The folder itself is gone from its path, or no longer watched.
constexpr std::uint32_t folder_gone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
constexpr std::uint32_t entry_replaced = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// File systems that report every change to their own notices.
bool notifies_every_change(const std::string& root)
{
    struct statfs info;
    if (::statfs(root.c_str(), &info) != 0) return false;
    constexpr std::array<unsigned long, 5> local = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                                    TMPFS_MAGIC, F2FS_SUPER_MAGIC};
    for (const unsigned long magic : local) {
        if (static_cast<unsigned long>(info.f_type) == magic) return true;
    }
    return false;
}

std::size_t user_watch_limit()
{
    std::size_t limit = 0;
    std::ifstream("/proc/sys/fs/inotify/max_user_watches") >> limit;
    return limit > 0 ? limit : 8192;
}

bool lies_below(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder);
}

}  // namespace

ChangeJournal::ChangeJournal(std::string root, Clock clock) : root_(std::move(root)), clock_(std::move(clock)) {}

void ChangeJournal::sync()
{
    const std::lock_guard lock(mutex_);
    if (!usable_) return;
    if (!inotify_) {
        if (!std::exchange(asked_before_, true)) return;
        usable_ = arm();
        return;
    }
    // A folder above the root renamed tells none of the watches.
    struct stat info;
    if (::lstat(root_.c_str(), &info) != 0 || info.st_dev != root_device_ || info.st_ino != root_inode_) {
        disarm();
        usable_ = arm();
        return;
    }
    alignas(inotify_event) char buffer[65536];
    ssize_t got;
    while (inotify_ && (got = ::read(inotify_->get(), buffer, sizeof buffer)) > 0) take_in(buffer, std::size_t(got));
    if (clock_() >= lapses_at_) {
        ++lapses_;
        lapse();
    }
}

void ChangeJournal::lapse()
{
    trusted_from_ = notices_from_ = ++moment_;
    lapses_at_ = clock_() + vouching_period;
}

bool ChangeJournal::arm()
{
    if (!notifies_every_change(root_)) return false;
    struct stat info;
    if (::lstat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    FileDescriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify.isOpen()) return false;
    inotify_.emplace(std::move(inotify));
    root_device_ = info.st_dev;
    root_inode_ = info.st_ino;
    max_watches_ = user_watch_limit() / 4;
    lapse();
    return true;
}

void ChangeJournal::disarm()
{
    inotify_.reset();
    folders_.clear();
    in_order_.clear();
    folder_of_wd_.clear();
    refused_.clear();
    notices_.clear();
    notices_from_ = ++moment_;
}

void ChangeJournal::take_in(const char* bytes, std::size_t length)
{
    for (std::size_t at = 0; at < length;) {
        inotify_event event;
        std::memcpy(&event, bytes + at, sizeof event);
        const char* name = bytes + at + sizeof event;
        at += sizeof event + event.len;
        ++moment_;
        if (event.mask & IN_Q_OVERFLOW) {
            // Notices were lost: nothing kept can be vouched for.
            disarm();
            usable_ = arm();
            return;
        }
        const auto found = folder_of_wd_.find(event.wd);
        if (found == folder_of_wd_.end()) continue;
        const std::string folder = found->second;
        if (event.mask & folder_gone) {
            forget_below(folder);
            continue;
        }
        Watched& watched = folders_.at(folder);
        if (event.len == 0 || (event.mask & entry_replaced)) {
            watched.entries_changed = moment_;
            note(folder, Scope::Entries);
        } else {
            watched.contents_changed = moment_;
            note(folder, Scope::Everything);
        }
        if (event.len == 0) {
            watched.self_changed = moment_;
            continue;
        }
        const std::string_view entry_name(name, ::strnlen(name, event.len));
        if (watched.names.size() >= max_names) {
            for (const auto& named : watched.names) watched.names_from = std::max(watched.names_from, named.second);
            watched.names.clear();
        }
        watched.names.insert_or_assign(std::string(entry_name), moment_);
        const std::string entry = folder + '/' + std::string(entry_name);
        refused_.erase(entry);
        // The watches below a folder moved or deleted name folders that aren't there any more.
        if ((event.mask & IN_ISDIR) && (event.mask & entry_replaced)) forget_below(entry);
    }
}

void ChangeJournal::note(const std::string& folder, Scope scope)
{
    notices_.push_back({moment_, folder, scope});
    if (notices_.size() > max_notices) {
        notices_from_ = notices_.front().moment + 1;
        notices_.pop_front();
    }
}

void ChangeJournal::forget_below(const std::string& folder)
{
    notices_from_ = moment_;
    const auto unwatch = [&](const std::string& path) {
        const auto watched = folders_.find(path);
        ::inotify_rm_watch(inotify_->get(), watched->second.wd);
        folder_of_wd_.erase(watched->second.wd);
        folders_.erase(watched);
    };
    if (const auto self = in_order_.find(folder); self != in_order_.end()) {
        unwatch(*self);
        in_order_.erase(self);
    }
    // The paths below a folder sort together from "folder/" on.
    const std::string below = folder + '/';
    const auto first = in_order_.lower_bound(below);
    auto last = first;
    for (; last != in_order_.end() && last->starts_with(below); ++last) unwatch(*last);
    in_order_.erase(first, last);
    std::erase_if(refused_, [&](const std::string& path) { return path == folder || lies_below(path, folder); });
}

std::uint64_t ChangeJournal::now() const
{
    const std::lock_guard lock(mutex_);
    return moment_;
}

bool ChangeJournal::watch(const std::string& folder)
{
    const std::lock_guard lock(mutex_);
    if (!inotify_) return false;
    if (folders_.contains(folder)) return true;
    if (folders_.size() >= max_watches_ || refused_.contains(folder)) return false;
    if (folder != root_) {
        if (!lies_below(folder, root_)) return false;
        if (!folders_.contains(folder.substr(0, folder.rfind('/')))) return false;
    }
    const int wd = ::inotify_add_watch(inotify_->get(), folder.c_str(), watch_flags);
    if (wd < 0) {
        if (errno == ENOSPC) max_watches_ = folders_.size();
        else refused_.insert(folder);
        return false;
    }
    // The same folder by another path (a bind mount) keeps its first one.
    if (folder_of_wd_.contains(wd)) {
        refused_.insert(folder);
        return false;
    }
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_dev != root_device_) {
        ::inotify_rm_watch(inotify_->get(), wd);
        refused_.insert(folder);
        return false;
    }
    folders_.emplace(folder, Watched{.wd = wd, .since = ++moment_});
    folder_of_wd_.emplace(wd, folder);
    in_order_.insert(folder);
    return true;
}

bool ChangeJournal::quiet_since(std::string_view folder, std::uint64_t moment, Scope scope) const
{
    const std::lock_guard lock(mutex_);
    return is_quiet(folder, moment, scope);
}

bool ChangeJournal::quiet_since(std::string_view folder, std::string_view name, std::uint64_t moment) const
{
    const std::lock_guard lock(mutex_);
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return false;
    const Watched& watched = found->second;
    const auto named = watched.names.find(name);
    const std::uint64_t name_changed = named != watched.names.end() ? named->second : watched.names_from;
    return moment >= trusted_from_ && watched.since <= moment && watched.self_changed <= moment &&
           name_changed <= moment;
}

bool ChangeJournal::quiet_since(const DependencySet& dependencies, std::uint64_t moment, std::uint64_t& checked) const
{
    const std::lock_guard lock(mutex_);
    if (checked != 0 && checked >= notices_from_) {
        // Every watch was there when last checked: only what came since matters.
        const auto since = std::upper_bound(notices_.begin(), notices_.end(), checked,
                                            [](std::uint64_t at, const Notice& notice) { return at < notice.moment; });
        for (auto notice = since; notice != notices_.end(); ++notice) {
            const auto scope = dependencies.scope_of(notice->folder);
            if (scope && (*scope == Scope::Everything || notice->scope == Scope::Entries)) return false;
        }
    } else if (!dependencies.all_quiet(
                   [&](std::string_view folder, Scope scope) { return is_quiet(folder, moment, scope); })) {
        return false;
    }
    checked = moment_;
    return true;
}

bool ChangeJournal::is_quiet(std::string_view folder, std::uint64_t moment, Scope scope) const
{
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return false;
    const Watched& watched = found->second;
    return moment >= trusted_from_ && watched.since <= moment && watched.entries_changed <= moment &&
           (scope == Scope::Entries || watched.contents_changed <= moment);
}

bool ChangeJournal::on_root_device(dev_t device) const
{
    const std::lock_guard lock(mutex_);
    return inotify_ && device == root_device_;
}

std::uint64_t ChangeJournal::lapses() const
{
    const std::lock_guard lock(mutex_);
    return lapses_;
}

bool ChangeJournal::armed() const
{
    const std::lock_guard lock(mutex_);
    return inotify_.has_value();
}

std::size_t ChangeJournal::watched() const
{
    const std::lock_guard lock(mutex_);
    return folders_.size();
}

}  // namespace agendo::scan
