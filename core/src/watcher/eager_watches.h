// The repo watcher's watches: every folder of the repo, kept current as
// folders appear, move and vanish. Only real folders are watched (never
// through a symbolic link) and ignored folders are skipped with everything
// below them. Paths handed out are repo-relative.
#pragma once

#include "watcher/watch_tree.h"

#include <functional>
#include <string>
#include <system_error>

namespace agendo::watch {

class EagerWatches {
public:
    // Receives a repo-relative path found below a folder new to the watch.
    using Found = std::function<void(const std::string& rel_path)>;

    // `root` is the absolute repo root; the inotify descriptor stays owned by the caller.
    EagerWatches(int inotify_fd, std::string root) : fd_(inotify_fd), root_(std::move(root)), tree_(inotify_fd) {}

    // Watches the root and every folder below it; an error when the root itself can't be watched.
    std::error_code watch_root();

    // Watches a folder that just appeared (created, or moved in) and the folders
    // below it, handing every entry below it to `found`: whatever was written
    // into it before its watch existed would otherwise go unseen.
    void watch_new(const std::string& rel_dir, const Found& found);

    // Stops watching a folder that moved away, with everything below it.
    void unwatch(const std::string& rel_dir);

    // The kernel dropped this watch (its folder was deleted or unwatched).
    void forget(int wd);

    // The repo-relative folder of a watch; null for a watch no longer known.
    const std::string* folder(int wd);

    // After lost events: walks the whole repo again and drops stale watches.
    void rebuild();

    // Whether the kernel's watch limit left a folder unwatched since the last call.
    bool take_limit_reached();

    std::size_t size() const { return tree_.size(); }

private:
    struct Relative {
        std::string path;  // repo-relative: "" for the root
    };
    static constexpr auto forgotten = [](const std::string&) {};

    void walk(const std::string& rel_dir, const Found* found);
    bool add_watch(const std::string& rel_dir, std::error_code& error);
    std::string absolute(const std::string& rel_dir) const;

    int fd_;
    std::string root_;
    WatchTree<Relative> tree_;
    bool limit_reached_ = false;
};

}  // namespace agendo::watch
