// Watches a repo folder and reports calm batches of repo-relative changed paths.
//
// One inotify instance and one thread ("agendo-watch") per watcher. Every
// folder under the root gets its own watch, except ignored ones (their events
// would be dropped anyway, and node_modules alone can hold more folders than
// the kernel's watch limit). Symbolic links are never followed, so the watch
// never leaves the repo and link loops can't trap it.
//
// A batch is delivered once no event has arrived for the quiet period (300 ms).
// The empty path stands for the root itself and is also how the watcher says
// "anything may have changed": it is reported when the kernel's event queue
// overflowed (the watches are then rebuilt from a fresh walk), when the
// kernel's watch limit left folders unwatched, and as the last delivery when
// the watch fails for good (with one line on standard error). A listener that
// gets it rescans.
//
// The rule the listener keeps: `stop` waits for a delivery under way, so a
// listener must never wait for the thread that may call `stop` (the UI
// thread): no blocking queued call into it, no lock it may hold while it
// stops a watcher. Post the paths and return. In exchange, nothing is
// delivered once `stop` has returned.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace agendo {

class RepoChangeListener {
public:
    virtual ~RepoChangeListener() = default;
    // Called on the watcher's thread with the paths changed since the last call,
    // in order of first appearance, each once. Must return promptly and must not
    // wait for a thread that may be calling `RepoWatcher::stop`. An exception
    // it throws is logged to standard error and ends only that delivery.
    virtual void changed(std::vector<std::string> paths) = 0;
};

class RepoWatcher {
public:
    static constexpr std::chrono::milliseconds default_quiet_period{300};

    // Watches `root` (canonicalised when possible) recursively before it returns,
    // so every change made after it returns is reported. That walk costs about
    // 20 µs a folder (5,000 folders: 0.1 s): start big repos off the UI thread. Throws Invalid
    // "Couldn't watch the repo: {}" when the root can't be watched.
    static std::shared_ptr<RepoWatcher> start(const std::string& root, std::shared_ptr<RepoChangeListener> listener,
                                              std::chrono::milliseconds quiet_period = default_quiet_period);

    RepoWatcher(const RepoWatcher&) = delete;
    RepoWatcher& operator=(const RepoWatcher&) = delete;
    // Releasing the last reference stops the watcher.
    ~RepoWatcher();

    // Ends the thread and waits for it (a delivery under way finishes first);
    // pending paths are dropped. Safe to call again, from any thread, and from
    // inside the listener (the thread then ends once the listener returns).
    void stop();

private:
    struct Running;
    explicit RepoWatcher(std::unique_ptr<Running> running);

    std::mutex mutex_;
    std::unique_ptr<Running> running_;
};

namespace watch {

// True for paths the watcher never reports: the repo's own top-level `.git`,
// anything under a `node_modules`, `DerivedData` or `target` component, and the
// `.agendo-tmp` files of atomic writes.
bool ignored(std::string_view rel_path);

}  // namespace watch
}  // namespace agendo
