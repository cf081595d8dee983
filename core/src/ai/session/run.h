// One run of the assistant on its runtime: its view of the session, tied to
// the conversation it was started in. When the conversation is renewed
// during the run, the run leaves the new one untouched.
#pragma once

#include "ai/runtime/stop_flag.h"
#include "ai/session/shared_session.h"
#include "ai/session/run_action.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace agendo::ai {

class Run {
public:
    Run(std::shared_ptr<SharedSession> session, std::uint64_t generation, std::shared_ptr<StopFlag> stop);

    SharedSession& session() { return *session_; }
    const StopFlag& stop_flag() const { return *stop_; }
    bool cancelled() const { return stop_->stop_requested(); }

    void emit(AssistantEvent event) { session_->emit_for(generation_, std::move(event)); }

    // Calls `change` with the state under the state lock while the run's
    // conversation is the current one; returns false, changing nothing, once
    // it was renewed.
    template <class Change>
    bool with_state(Change&& change)
    {
        std::lock_guard lock(session_->state_mutex);
        if (session_->state.generation != generation_) return false;
        change(session_->state);
        return true;
    }

    // The end of every run: carries out a model switch that waited for it,
    // clears the running flag, then emits Finished.
    void finish(bool stopped);

private:
    std::shared_ptr<SharedSession> session_;
    std::uint64_t generation_;
    std::shared_ptr<StopFlag> stop_;
};

// Carries out `action` from Started to Finished; never throws.
void perform_run(Run& run, const RunAction& action);

}  // namespace agendo::ai
