// Which inotify watch stands for which folder, for the repo watcher (which
// watches every folder at once) and the repo object's change journal (which
// watches folders as its walks ask about them). Keys are absolute paths.
//
// The kernel gives one watch per folder, whatever path it was asked by: a
// folder reached by two paths gets the watch it already has. `two_paths`
// says what then becomes of each path; both users keep to it.
#pragma once

#include <sys/inotify.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace agendo::watch {

// `path` lies strictly below `folder`.
inline bool lies_below(std::string_view path, std::string_view folder)
{
    return path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder);
}

// What becomes of a watch the kernel handed out again for `path` while it
// stands for `known`.
enum class TwoPaths {
    Same,      // the same path asked again
    Refuse,    // `path` isn't watched: `known` keeps the watch
    MoveHere,  // the watch stands for `path` from now on; `known` and everything below it are forgotten
};

// Below `known` it is a mount looping back into itself: never entered again.
// Elsewhere, while `known` still reaches the folder (a bind mount shows it in
// two places), the first path keeps it: its notices name one path, and only
// answers asked by that one are vouched for. Once `known` no longer reaches it,
// the folder moved before its old place was forgotten: it is watched where it is.
TwoPaths two_paths(std::string_view known, std::string_view path, bool known_still_reaches_it);

// Whether `known` and `path` name the same folder now (without following links).
bool same_folder(const std::string& known, const std::string& path);

template <typename State>
class WatchTree {
public:
    struct Folder {
        int wd;
        State state;
    };
    // In path order: a folder and everything below it form one range.
    using Folders = std::map<std::string, Folder, std::less<>>;

    // The inotify descriptor stays owned by the caller.
    explicit WatchTree(int inotify_fd) : fd_(inotify_fd) {}

    // Takes in `wd`, which inotify_add_watch gave for `path`, by the rule of
    // `two_paths`. False when `path` is refused (its watch then stands for the
    // other path still); `dropped` is called with every path forgotten.
    template <typename Dropped>
    bool place(int wd, const std::string& path, Dropped&& dropped, State state = {})
    {
        if (const auto known = by_wd_.find(wd); known != by_wd_.end()) {
            const std::string& was = known->second->first;
            if (was == path) return true;
            switch (two_paths(was, path, same_folder(was, path))) {
            case TwoPaths::Same: return true;
            case TwoPaths::Refuse: return false;
            case TwoPaths::MoveHere: {
                // The kernel's watch is the one just given for `path`: only the book is dropped.
                const std::string old = was;
                forget(wd, dropped);
                drop_below(old, dropped);
            }
            }
        }
        const auto [at, added] = folders_.insert_or_assign(path, Folder{wd, std::move(state)});
        by_wd_[wd] = at;
        return true;
    }

    // Removes the watches of `folder` and of every folder below it.
    template <typename Dropped>
    void drop(std::string_view folder, Dropped&& dropped)
    {
        if (const auto self = folders_.find(folder); self != folders_.end()) {
            ::inotify_rm_watch(fd_, self->second.wd);
            forget(self->second.wd, dropped);
        }
        drop_below(folder, dropped);
    }

    // The kernel dropped `wd` (its folder was deleted, or unwatched).
    template <typename Dropped>
    void forget(int wd, Dropped&& dropped)
    {
        const auto known = by_wd_.find(wd);
        if (known == by_wd_.end()) return;
        const auto folder = known->second;
        by_wd_.erase(known);
        dropped(folder->first);
        folders_.erase(folder);
    }

    Folder* find(std::string_view path)
    {
        const auto found = folders_.find(path);
        return found == folders_.end() ? nullptr : &found->second;
    }
    const Folder* find(std::string_view path) const
    {
        const auto found = folders_.find(path);
        return found == folders_.end() ? nullptr : &found->second;
    }
    // The path and state of a watch; null for a watch not known.
    typename Folders::value_type* find(int wd)
    {
        const auto found = by_wd_.find(wd);
        return found == by_wd_.end() ? nullptr : &*found->second;
    }

    const Folders& folders() const { return folders_; }
    std::size_t size() const { return folders_.size(); }
    // Forgets every watch without removing it (the descriptor is about to be closed).
    void clear()
    {
        by_wd_.clear();
        folders_.clear();
    }

private:
    template <typename Dropped>
    void drop_below(std::string_view folder, Dropped&& dropped)
    {
        // The paths below a folder sort together from "folder/" on.
        const std::string below = std::string(folder) + '/';
        auto at = folders_.lower_bound(below);
        while (at != folders_.end() && at->first.starts_with(below)) {
            ::inotify_rm_watch(fd_, at->second.wd);
            by_wd_.erase(at->second.wd);
            dropped(at->first);
            at = folders_.erase(at);
        }
    }

    int fd_;
    Folders folders_;
    std::unordered_map<int, typename Folders::iterator> by_wd_;
};

}  // namespace agendo::watch
