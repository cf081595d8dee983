/*
 * Holds the state shared by an assistant session's runs and passes their events on. Each event is
 * first written to the transcript under the state lock, then given to the listener once that lock
 * is released.
 */
#include "ai/session/shared_session.h"

namespace agendo::ai {

SharedSession::SharedSession(std::shared_ptr<AgendoRepo> repo_, Provider provider_,
                             std::shared_ptr<AssistantListener> listener, const AiSettings& settings)
    : root(repo_->root()),
      repo(std::move(repo_)),
      provider(std::move(provider_)),
      stop_flag(std::make_shared<StopFlag>()),
      listener_(std::move(listener)),
      web_access_(settings.web_access)
{
    // Set without the state lock, since no other thread can hold this object before its
    // constructor returns.
    state.model_setting_key = setting_key(settings);
}

bool SharedSession::web_access() const
{
    std::lock_guard lock(web_mutex_);
    return web_access_;
}

void SharedSession::set_web_access(bool on)
{
    std::lock_guard lock(web_mutex_);
    web_access_ = on;
}

void SharedSession::emit(AssistantEvent event)
{
    {
        std::lock_guard lock(state_mutex);
        record_in_transcript(state.transcript, event);
    }
    listener_->on_event(std::move(event));
}

void SharedSession::emit_for(std::uint64_t generation, AssistantEvent event)
{
    {
        // Check and record share one lock, so the conversation can't be renewed between them.
        std::lock_guard lock(state_mutex);
        if (state.generation != generation) {
            // With a run of generation 3 and a state at 4, a TextDelta is dropped here, while
            // Finished still reaches the listener.
            if (!std::holds_alternative<AssistantEvent::Finished>(event.value)) return;
        } else {
            record_in_transcript(state.transcript, event);
        }
    }
    listener_->on_event(std::move(event));
}

}  // namespace agendo::ai
