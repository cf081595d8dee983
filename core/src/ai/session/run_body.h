// What each action of a run does between choosing the model and the end:
// its preconditions, the request it adds to the conversation, and its tool
// loops. Failures are thrown (AiError, or AgendoError from the repo) and end the run.
#pragma once

#include "ai/session/run.h"

#include <optional>
#include <string>

namespace agendo::ai {

// The item or spec the run is about, copied when it starts: a later
// `set_context` affects the next run.
struct RunContext {
    std::optional<std::string> path;  // repo-relative Markdown path
    bool is_spec = false;
};

RunContext run_context_of(Run& run, std::optional<std::string> path);

// Throws AiError for an action that can't run on `context`.
void check_preconditions(Run& run, const RunAction& action, const RunContext& context);

// The action's requests and tool loops; the error that ends the run, or none.
std::optional<AiErrorInfo> run_body(Run& run, const RunAction& action, const RunContext& context,
                                    const std::string& key);

}  // namespace agendo::ai
