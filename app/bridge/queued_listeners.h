// Listeners that hand each call from a core thread over to the main thread,
// in the order the core made them. Nothing arrives once the receiver (a
// main-thread object) is gone.
//
// A listener never waits for the receiver's thread: the core may call it on
// that very thread (the assistant's still-working notice).
#pragma once

#include "agendo_core_wrappers.h"
#include "bridge/main_thread.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace agendo::ui {

class QueuedRepoChangeListener final : public RepoChangeListener {
public:
    using Handler = std::function<void(const QList<QString>& paths)>;
    QueuedRepoChangeListener(QObject* receiver, Handler handler) : receiver_(receiver), handler_(std::move(handler)) {}

    void changed(const QList<QString>& paths) override
    {
        postToMainThread(receiver_, [handler = handler_, paths](QObject&) { handler(paths); });
    }

private:
    const QPointer<QObject> receiver_;
    Handler handler_;
};

class QueuedAssistantListener final : public AssistantListener {
public:
    using Handler = std::function<void(const AssistantEvent& event)>;
    QueuedAssistantListener(QObject* receiver, Handler handler) : receiver_(receiver), handler_(std::move(handler)) {}

    void onEvent(const AssistantEvent& event) override
    {
        postToMainThread(receiver_, [handler = handler_, event](QObject&) { handler(event); });
    }

private:
    const QPointer<QObject> receiver_;
    Handler handler_;
};

}  // namespace agendo::ui
