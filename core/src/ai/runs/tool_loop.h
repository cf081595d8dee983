// The conversation engine of one run: send the conversation, stream the
// answer, run the tools the model asks for, feed their results back, and
// repeat until the model answers without tools, the user stops, a request
// fails, or the run has used its tool calls. The session supplies the
// conversation, the service and the tools as hooks, so the loop holds no
// lock and owns no state beyond one call.
#pragma once

#include "ai/records.h"
#include "ai/runtime/stop_flag.h"
#include "ai/service/chat.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace agendo::ai {

// Bounds the length and cost of one run; Check Folder gets this many per item.
inline constexpr std::uint32_t tool_call_limit = 40;

struct ToolOutput {
    std::string text;                      // the tool result the model reads
    std::vector<nlohmann::json> parts;     // attachment contents to send after this turn's results
};

struct ToolLoopHooks {
    // Sends the conversation as it stands (the body built anew) and returns
    // the whole turn; throws AiError.
    std::function<ChatResponse(const TextCallback& on_text)> send_turn;
    // Adds the turn's assistant message, a "break" transcript entry and its
    // cost; returns the conversation's new total cost.
    std::function<double(nlohmann::json assistant_message, double cost)> record_turn;
    // Appends a message (a tool result, attachment contents) to the history.
    std::function<void(nlohmann::json message)> append;
    // The activity line shown before a call runs.
    std::function<std::string(const std::string& name, const nlohmann::json& arguments)> summary;
    // Runs one call (questions to the user included) with its parsed arguments.
    std::function<ToolOutput(const ToolCall& call, const nlohmann::json& arguments)> run_tool;
    std::function<void(AssistantEvent event)> emit;
    const StopFlag& stop;
};

// The error that ends the run (with the context hint added), or none: a
// stop by the user and the call limit end the loop without error. Every
// tool call of every recorded turn gets a result, so the history stays
// consistent for the next request.
std::optional<AiErrorInfo> tool_loop(const ToolLoopHooks& hooks);

nlohmann::json assistant_message(const ChatResponse& turn);
nlohmann::json tool_result_message(const std::string& call_id, std::string text);

}  // namespace agendo::ai
