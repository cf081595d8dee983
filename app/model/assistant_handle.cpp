/*
 * Makes the core assistant on the first request and passes its events on through a queued
 * listener; asking whether it runs, or stopping it, creates none.
 */
#include "model/assistant_handle.h"

#include "bridge/queued_listeners.h"

namespace agendo::ui {

AssistantHandle::AssistantHandle(QString root) : root_(std::move(root)) {}

Assistant& AssistantHandle::assistant()
{
    if (!core_) {
        auto listener = std::make_shared<QueuedAssistantListener>(
            this, [this](const AssistantEvent& event) { emit eventArrived(event); });
        // core_ is set only once construction succeeds, so after a throw the next call starts
        // over.
        core_ = std::make_shared<Assistant>(root_, listener);
    }
    return *core_;
}

bool AssistantHandle::isRunning() const
{
    return core_ && core_->isRunning();
}

void AssistantHandle::stop()
{
    if (core_) core_->stop();
}

}  // namespace agendo::ui
