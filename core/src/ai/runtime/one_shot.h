// A one-shot channel: one value from one sender to one receiver, such as the
// user's answers to a run's questions. The receiver's wait ends with the
// value, or with nothing when the sender is dropped unsent or the run's
// StopFlag is set.
#pragma once

#include "ai/runtime/stop_flag.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace agendo::ai {

namespace detail {
template <class T>
struct OneShotState {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<T> value;
    bool sender_gone = false;
    bool receiver_gone = false;
};
}  // namespace detail

template <class T>
class OneShotSender {
public:
    explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}
    OneShotSender(OneShotSender&&) noexcept = default;
    OneShotSender& operator=(OneShotSender&& other) noexcept
    {
        close();
        state_ = std::move(other.state_);
        return *this;
    }
    ~OneShotSender() { close(); }

    // False when the receiver is gone or a value was already sent.
    bool send(T value)
    {
        if (!state_) return false;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->receiver_gone || state_->value) return false;
            state_->value = std::move(value);
        }
        state_->changed.notify_all();
        return true;
    }

private:
    void close()
    {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_gone = true;
        }
        state_->changed.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
class OneShotReceiver {
public:
    explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}
    OneShotReceiver(OneShotReceiver&&) noexcept = default;
    OneShotReceiver& operator=(OneShotReceiver&&) noexcept = default;
    ~OneShotReceiver()
    {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->receiver_gone = true;
    }

    // The value, or nothing when the sender went away without sending or
    // `stop` is set first. A value already sent wins over a stop.
    std::optional<T> wait(const StopFlag& stop)
    {
        const auto hook = stop.on_stop([state = state_.get()] {
            { std::lock_guard lock(state->mutex); }
            state->changed.notify_all();
        });
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->value || state_->sender_gone || stop.stop_requested(); });
        return std::exchange(state_->value, std::nullopt);
    }

private:
    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> one_shot()
{
    auto state = std::make_shared<detail::OneShotState<T>>();
    return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace agendo::ai
