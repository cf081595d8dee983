/*
 * Hands events from the emitting thread to a waiting one through a queue that both ends share, so
 * that neither end has to outlive the other.
 */
#include "ai/session/channel_listener.h"

namespace agendo::ai {

void ChannelListener::on_event(AssistantEvent event)
{
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->receiver_gone) return;
        queue_->events.push_back(std::move(event));
    }
    queue_->changed.notify_all();
}

EventReceiver::~EventReceiver()
{
    // A moved-from receiver has no queue left, and must not mark the live one as gone.
    if (!queue_) return;
    std::lock_guard lock(queue_->mutex);
    queue_->receiver_gone = true;
    queue_->events.clear();
}

std::optional<AssistantEvent> EventReceiver::next(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(queue_->mutex);
    if (!queue_->changed.wait_for(lock, timeout, [&] { return !queue_->events.empty(); })) return std::nullopt;
    auto event = std::move(queue_->events.front());
    queue_->events.pop_front();
    return event;
}

}  // namespace agendo::ai
