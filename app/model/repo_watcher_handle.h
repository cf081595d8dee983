// One window's watch on its repo: the core's watcher, started on demand, whose
// notices reach a callback on the receiver's thread, in order, and never after
// the receiver is gone. A repo that can't be watched is left unwatched without
// a word: the window still follows the disk on activation and by the refresh
// command.
#pragma once

#include "bridge/queued_listeners.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace agendo::ui {

class RepoWatcherHandle {
public:
    RepoWatcherHandle(QString root, QObject* receiver, std::function<void()> onChange);
    RepoWatcherHandle(const RepoWatcherHandle&) = delete;
    RepoWatcherHandle& operator=(const RepoWatcherHandle&) = delete;
    ~RepoWatcherHandle();

    // Replaces a running watcher with a new one.
    void start();
    // No notice reaches the callback from now on, not even one already on its way.
    void stop();
    bool isWatching() const { return core_ != nullptr; }

private:
    QString root_;
    std::shared_ptr<QueuedRepoChangeListener> forwarder_;
    std::shared_ptr<RepoWatcher> core_;
};

}  // namespace agendo::ui
