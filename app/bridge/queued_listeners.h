// Listeners that hand each call from a core thread over to a receiver's
// thread (the main thread for any widget or model), in the order the core
// made them. Nothing arrives once the receiver is gone: the guard forgets it
// as it is destroyed, and Qt drops the calls already queued for it.
//
// A listener never waits for the receiver's thread: the core may call it on
// that very thread (the assistant's still-working notice).
#pragma once

#include "agendo_core_wrappers.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace agendo::ui {

class ReceiverGuard {
public:
    explicit ReceiverGuard(QObject* receiver);

    // Queues `call` on the receiver's thread unless the receiver is gone.
    void post(std::function<void()> call) const;

private:
    struct State {
        std::mutex mutex;
        QObject* receiver;
    };
    std::shared_ptr<State> state_;
};

class QueuedRepoChangeListener final : public RepoChangeListener {
public:
    using Handler = std::function<void(const QList<QString>& paths)>;
    QueuedRepoChangeListener(QObject* receiver, Handler handler) : guard_(receiver), handler_(std::move(handler)) {}

    void changed(const QList<QString>& paths) override
    {
        guard_.post([handler = handler_, paths] { handler(paths); });
    }

private:
    ReceiverGuard guard_;
    Handler handler_;
};

class QueuedAssistantListener final : public AssistantListener {
public:
    using Handler = std::function<void(const AssistantEvent& event)>;
    QueuedAssistantListener(QObject* receiver, Handler handler) : guard_(receiver), handler_(std::move(handler)) {}

    void onEvent(const AssistantEvent& event) override
    {
        guard_.post([handler = handler_, event] { handler(event); });
    }

private:
    ReceiverGuard guard_;
    Handler handler_;
};

}  // namespace agendo::ui
