// A listener that queues every event for another thread to take, for tests
// and the self-test. Events sent after the receiver is gone are dropped.
#pragma once

#include "ai/listener.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace agendo::ai {

struct EventQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<AssistantEvent> events;
    bool receiver_gone = false;
};

class ChannelListener : public AssistantListener {
public:
    explicit ChannelListener(std::shared_ptr<EventQueue> queue) : queue_(std::move(queue)) {}
    void on_event(AssistantEvent event) override;

private:
    std::shared_ptr<EventQueue> queue_;
};

class EventReceiver {
public:
    explicit EventReceiver(std::shared_ptr<EventQueue> queue) : queue_(std::move(queue)) {}
    EventReceiver(EventReceiver&&) noexcept = default;
    EventReceiver& operator=(EventReceiver&&) noexcept = default;
    ~EventReceiver();

    // The next event, or none when `timeout` passes first.
    std::optional<AssistantEvent> next(std::chrono::milliseconds timeout);

private:
    std::shared_ptr<EventQueue> queue_;
};

}  // namespace agendo::ai
