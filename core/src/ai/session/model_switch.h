// Moving an open conversation to the model the settings now name. Both run on
// the assistant's runtime with the session's model lock held by the caller.
#pragma once

#include "ai/session/shared_session.h"

namespace agendo::ai {

// After the AI settings were saved: re-reads web access, then clears the
// unchosen model, defers the switch to the end of the run in progress, or
// switches at once.
void apply_model_setting(SharedSession& session);

// Switches to the configured model, or emits why it can't; the conversation
// keeps its model on failure.
void switch_now(SharedSession& session);

}  // namespace agendo::ai
