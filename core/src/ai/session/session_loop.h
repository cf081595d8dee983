// The tool loop of a run bound to its session: the body built from the
// conversation under the state lock, the turns and tool results recorded in
// it, the tools run on its staging, and questions put to the user through
// `Assistant::answer`.
#pragma once

#include "ai/session/run.h"

#include <optional>
#include <string>

namespace agendo::ai {

// `context` is the item or spec this loop is about (each item's path for
// Check Folder). The error that ends the run, or none.
std::optional<AiErrorInfo> session_tool_loop(Run& run, const std::string& key,
                                             const std::optional<std::string>& context);

}  // namespace agendo::ai
