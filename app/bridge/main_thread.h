// Moves work from another thread (the core's watcher and assistant callbacks)
// onto the main thread.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace agendo::ui {

// Runs `task(*target)` later on the main thread, in the order of posting,
// unless `target` has been destroyed by then. Callable from any thread; the
// QPointer is copied here and read only on the main thread, where the
// target is destroyed, so the check cannot race with the destruction.
template <class Target, class Task>
void postToMainThread(const QPointer<Target>& target, Task task)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, task = std::move(task)]() mutable {
            if (Target* alive = target.data()) task(*alive);
        },
        Qt::QueuedConnection);
}

}  // namespace agendo::ui
