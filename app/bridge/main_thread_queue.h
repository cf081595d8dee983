// Values handed over from any thread to a handler that runs on the main
// thread, in the order they were pushed, never after the receiver is gone.
//
// One post to the main thread carries every value queued until the main
// thread takes them: a post costs about 3.5 µs of both threads, and a
// streamed assistant run pushes 10,000 deltas (one post each took 71 ms
// from send to Finished against 5 ms inside the core).
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace agendo::ui {

template <class Value>
class MainThreadQueue {
public:
    using Handler = std::function<void(const Value&)>;

    MainThreadQueue(QObject* receiver, Handler handler)
        : state_(std::make_shared<State>(receiver, std::move(handler)))
    {
    }

    // Callable from any thread; never waits for the main thread.
    void push(Value value)
    {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->closed) return;
            state_->pending.push_back(std::move(value));
            if (state_->posted) return;
            state_->posted = true;
        }
        post(state_);
    }

private:
    struct State {
        State(QObject* receiver, Handler handler) : receiver(receiver), handler(std::move(handler)) {}

        // On the main thread, where the receiver is destroyed, so checking it
        // cannot race with its destruction. Takes the values one at a time,
        // so a handler that runs a nested event loop still sees them in
        // order, and at most as many as were queued on entry, so a busy
        // producer cannot hold the main thread.
        void deliver(const std::shared_ptr<State>& self)
        {
            std::size_t budget = 0;
            {
                std::lock_guard lock(mutex);
                budget = pending.size();
            }
            for (; budget > 0; --budget) {
                Value value;
                {
                    std::lock_guard lock(mutex);
                    if (!receiver) {
                        closed = true;
                        pending.clear();
                        return;
                    }
                    value = std::move(pending.front());
                    pending.pop_front();
                }
                handler(value);
            }
            {
                std::lock_guard lock(mutex);
                if (pending.empty() || closed) {
                    posted = false;
                    return;
                }
            }
            post(self);
        }

        const QPointer<QObject> receiver;  // read only on the main thread
        const Handler handler;
        std::mutex mutex;
        std::deque<Value> pending;  // under `mutex`, as the two flags
        bool posted = false;        // a delivery is on its way
        bool closed = false;        // the receiver is gone: drop everything
    };

    static void post(const std::shared_ptr<State>& state)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [state] { state->deliver(state); }, Qt::QueuedConnection);
    }

    const std::shared_ptr<State> state_;
};

}  // namespace agendo::ui
