#include "model/repo_watcher_handle.h"

#include "bridge/agendo_error.h"

namespace agendo::ui {

RepoWatcherHandle::RepoWatcherHandle(QString root, QObject* receiver, std::function<void()> onChange)
    : root_(std::move(root)),
      // The changed paths are not looked at: every notice rescans the repo. A notice
      // still queued when the watch stopped is dropped: notices stop with it.
      forwarder_(std::make_shared<QueuedRepoChangeListener>(
          receiver, [this, onChange = std::move(onChange)](const QList<QString>&) {
              if (isWatching()) onChange();
          }))
{
}

RepoWatcherHandle::~RepoWatcherHandle()
{
    stop();
}

void RepoWatcherHandle::start()
{
    stop();
    try {
        core_ = RepoWatcher::start(root_, forwarder_);
    } catch (const AgendoError&) {
        core_.reset();
    }
}

void RepoWatcherHandle::stop()
{
    if (!core_) return;
    core_->stop();
    core_.reset();
}

}  // namespace agendo::ui
