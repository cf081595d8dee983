/*
 * Keeps an inotify watch on each folder that isn't ignored, starting from the root. A walk adds a
 * folder's watch first and lists its entries second, pushing subfolders on a stack, while the tree
 * maps watch descriptors back to paths. Paths are repo-relative here and made absolute for system
 * calls. Events are read by the owner of the descriptor, who passes changes in through the public
 * methods.
 */
#include "watcher/eager_watches.h"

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

// IN_ONLYDIR and IN_DONT_FOLLOW make the call fail if the folder was swapped for a file or link
// after it was listed.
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
    // Some file systems leave d_type unknown; only then is a stat call spent.
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat status;
    return fstatat(dirfd(listing), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::error_code EagerWatches::watch_root()
{
    std::error_code error;
    if (!add_watch("", error)) return error;
    walk("", nullptr);
    return {};
}

void EagerWatches::watch_new(const std::string& rel_dir, const Found& found)
{
    std::error_code error;
    if (add_watch(rel_dir, error)) walk(rel_dir, &found);
}

void EagerWatches::unwatch(const std::string& rel_dir)
{
    tree_.drop(absolute(rel_dir), forgotten);
}

void EagerWatches::forget(int wd)
{
    tree_.forget(wd, forgotten);
}

const std::string* EagerWatches::folder(int wd)
{
    const auto* known = tree_.find(wd);
    return known ? &known->second.state.path : nullptr;
}

void EagerWatches::rebuild()
{
    std::vector<int> previous;
    for (const auto& [path, folder] : tree_.folders()) previous.push_back(folder.wd);
    tree_.clear();
    std::error_code error;
    if (add_watch("", error)) walk("", nullptr);
    // Adding a watch to an inode already watched returns its existing descriptor, so surviving
    // folders reappear in the tree. With 1, 2 and 3 before and 1 and 3 found again, only 2 is
    // removed.
    for (const int wd : previous)
        if (!tree_.find(wd)) inotify_rm_watch(fd_, wd);
}

bool EagerWatches::take_limit_reached()
{
    // Reading the flag also resets it.
    return std::exchange(limit_reached_, false);
}

// Lists `rel_dir` (already watched) and watches every folder below it.
// Iterative: a deep tree can't exhaust the stack.
void EagerWatches::walk(const std::string& rel_dir, const Found* found)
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
            // Reported before the watch attempt, so files and folders that can't be watched are
            // handed out too.
            if (found) (*found)(path);
            std::error_code error;
            if (is_folder(listing, *entry) && add_watch(path, error)) folders.push_back(std::move(path));
        }
        closedir(listing);
    }
}

bool EagerWatches::add_watch(const std::string& rel_dir, std::error_code& error)
{
    const std::string path = absolute(rel_dir);
    const int wd = inotify_add_watch(fd_, path.c_str(), watch_mask);
    if (wd < 0) {
        error.assign(errno, std::system_category());
        // ENOSPC means the user's inotify watch limit is reached; other failures, such as a
        // vanished folder, leave the flag alone.
        if (errno == ENOSPC || errno == ENOMEM) limit_reached_ = true;
        return false;
    }
    // False here leaves `error` unset, and the walk doesn't descend.
    return tree_.place(wd, path, forgotten, Relative{rel_dir});
}

std::string EagerWatches::absolute(const std::string& rel_dir) const
{
    return rel_dir.empty() ? root_ : root_ + "/" + rel_dir;
}

}  // namespace agendo::watch
