// Listeners that hand each call from a core thread over to the main thread,
// in the order the core made them. Nothing arrives once the receiver (a
// main-thread object) is gone.
//
// A listener never waits for the receiver's thread: the core may call it on
// that very thread (the assistant's still-working notice).
#pragma once

#include "agendo_core_wrappers.h"
#include "bridge/main_thread_queue.h"

#include <QObject>

#include <functional>

namespace agendo::ui {

class QueuedRepoChangeListener final : public RepoChangeListener {
public:
    using Handler = std::function<void(const QList<QString>& paths)>;
    QueuedRepoChangeListener(QObject* receiver, Handler handler) : queue_(receiver, std::move(handler)) {}

    void changed(const QList<QString>& paths) override { queue_.push(paths); }

private:
    MainThreadQueue<QList<QString>> queue_;
};

class QueuedAssistantListener final : public AssistantListener {
public:
    using Handler = std::function<void(const AssistantEvent& event)>;
    QueuedAssistantListener(QObject* receiver, Handler handler) : queue_(receiver, std::move(handler)) {}

    void onEvent(const AssistantEvent& event) override { queue_.push(event); }

private:
    MainThreadQueue<AssistantEvent> queue_;
};

}  // namespace agendo::ui
