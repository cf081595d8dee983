/*
 * Puts an inotify watch on a root folder and the folders below it, and keeps two maps between
 * watch numbers and paths relative to the root. `add_watch` fills both maps, and `walk` calls it
 * for the folders it lists, so a folder is watched before its own listing starts. `unwatch` takes
 * out a subtree by path, `forget` a single watch by number. `rebuild` starts the maps afresh and
 * then removes the watches the new walk didn't meet.
 */
#include "watcher/watcher_tree.h"

#include "watcher/watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace agendo::watch {
namespace {

// The last three flags shape the watch rather than pick events. With them, a path that has
// meanwhile become a file or a link makes `inotify_add_watch` fail instead of being watched.
constexpr uint32_t watch_mask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW |
                                IN_EXCL_UNLINK;

std::string join(const std::string& dir, std::string_view name)
{
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    if (!dir.empty()) path.append(dir).push_back('/');
    path.append(name);
    return path;
}

// A real folder, never a symbolic link to one.
bool is_folder(DIR* listing, const dirent& entry)
{
    // Some file systems leave `d_type` unknown; only then is the extra `fstatat` paid.
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat status;
    return fstatat(dirfd(listing), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

bool is_below(const std::string& path, const std::string& ancestor)
{
    return ancestor.empty() || (path.size() > ancestor.size() && path.starts_with(ancestor) && path[ancestor.size()] == '/');
}

}  // namespace

std::error_code WatchTree::watch_root()
{
    std::error_code error;
    if (!add_watch("", error)) return error;
    walk("", nullptr);
    return {};
}

void WatchTree::watch_new(const std::string& rel_dir, const Found& found)
{
    std::error_code error;
    if (add_watch(rel_dir, error)) walk(rel_dir, &found);
}

void WatchTree::unwatch(const std::string& rel_dir)
{
    auto drop = [this](std::map<std::string, int>::iterator it) {
        inotify_rm_watch(fd_, it->second);
        folder_of_wd_.erase(it->second);
        return wd_of_folder_.erase(it);
    };
    if (auto exact = wd_of_folder_.find(rel_dir); exact != wd_of_folder_.end()) drop(exact);
    // The folder's own entry is looked up apart because a name like `a-b` sorts between `a` and
    // `a/`: a range starting at `a` could be broken by it.
    const std::string below = rel_dir + "/";
    for (auto it = wd_of_folder_.lower_bound(below); it != wd_of_folder_.end() && it->first.starts_with(below);)
        it = drop(it);
}

void WatchTree::forget(int wd)
{
    auto known = folder_of_wd_.find(wd);
    if (known == folder_of_wd_.end()) return;
    // The path can already have a newer watch: if `a` went from watch 3 to watch 7, forgetting 3
    // must leave the entry from `a` to 7 in place.
    if (auto it = wd_of_folder_.find(known->second); it != wd_of_folder_.end() && it->second == wd)
        wd_of_folder_.erase(it);
    folder_of_wd_.erase(known);
}

const std::string* WatchTree::folder(int wd) const
{
    auto known = folder_of_wd_.find(wd);
    return known == folder_of_wd_.end() ? nullptr : &known->second;
}

void WatchTree::rebuild()
{
    // With the old map set aside, folders are taken in as new. The kernel hands back the number it
    // already has for a folder still watched, so the old numbers missing from the new map are the
    // ones to remove.
    auto previous = std::exchange(folder_of_wd_, {});
    wd_of_folder_.clear();
    std::error_code error;
    if (add_watch("", error)) walk("", nullptr);
    for (const auto& [wd, folder] : previous)
        if (!folder_of_wd_.contains(wd)) inotify_rm_watch(fd_, wd);
}

bool WatchTree::take_limit_reached()
{
    return std::exchange(limit_reached_, false);
}

// Lists `rel_dir` (already watched) and watches every folder below it.
// Iterative: a deep tree can't exhaust the stack.
void WatchTree::walk(const std::string& rel_dir, const Found* found)
{
    std::vector<std::string> folders{rel_dir};
    while (!folders.empty()) {
        const std::string dir = std::move(folders.back());
        folders.pop_back();
        DIR* listing = opendir(absolute(dir).c_str());
        if (!listing) continue;  // unreadable or already gone
        while (const dirent* entry = readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string path = join(dir, name);
            if (ignored(path)) continue;
            if (found) (*found)(path);
            std::error_code error;
            if (is_folder(listing, *entry) && add_watch(path, error)) folders.push_back(std::move(path));
        }
        closedir(listing);
    }
}

bool WatchTree::add_watch(const std::string& rel_dir, std::error_code& error)
{
    for (;;) {
        const int wd = inotify_add_watch(fd_, absolute(rel_dir).c_str(), watch_mask);
        if (wd < 0) {
            error.assign(errno, std::system_category());
            if (errno == ENOSPC || errno == ENOMEM) limit_reached_ = true;
            return false;
        }
        auto known = folder_of_wd_.find(wd);
        if (known == folder_of_wd_.end() || known->second == rel_dir) {
            folder_of_wd_[wd] = rel_dir;
            wd_of_folder_[rel_dir] = wd;
            return true;
        }
        // The same folder under another path. Below that path it is a mount
        // looping back: don't enter it again. Elsewhere it moved here before
        // its old place was unwatched: watch it afresh at its new place.
        if (is_below(rel_dir, known->second)) return false;
        // The copy is needed: `unwatch` erases the map entry that `known->second` lives in. The
        // next round asks the kernel again for the new path.
        unwatch(std::string(known->second));
    }
}

std::string WatchTree::absolute(const std::string& rel_dir) const
{
    return rel_dir.empty() ? root_ : root_ + "/" + rel_dir;
}

}  // namespace agendo::watch
