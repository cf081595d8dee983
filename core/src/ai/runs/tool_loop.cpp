/*
 * Drives one run as alternating model turns and tool calls, with all effects going through the
 * hooks. Each pass sends the conversation, records the assistant message, then appends one result
 * per tool call, so the next `send_turn` sees them. Attachment parts returned by tools are
 * collected and appended as one user message after the results. The order matters: a result refers
 * by id to a call in an assistant message that must already be in the history.
 */
#include "ai/runs/tool_loop.h"

#include "ai/runs/prompts.h"
#include "ai/service/ai_error.h"

#include <fmt/format.h>

namespace agendo::ai {

namespace {

constexpr std::string_view stopped_text = "Stopped by the user.";

// The "null" arguments text is a valid call; anything else that doesn't
// parse is reported to the model instead of running the tool.
std::optional<nlohmann::json> parse_arguments(const std::string& text)
{
    // With exceptions off, a failed parse yields a discarded value, which differs from a parsed
    // JSON null.
    nlohmann::json arguments = nlohmann::json::parse(text, nullptr, false);
    if (!arguments.is_discarded()) return arguments;
    return std::nullopt;
}

}  // namespace

nlohmann::json assistant_message(const ChatResponse& turn)
{
    nlohmann::json message = {{"role", "assistant"},
                              {"content", turn.text.empty() ? nlohmann::json(nullptr) : nlohmann::json(turn.text)}};
    if (!turn.tool_calls.empty()) {
        // The arguments are kept as the model's raw text, so even a malformed call is recorded as
        // it was made.
        nlohmann::json calls = nlohmann::json::array();
        for (const ToolCall& call : turn.tool_calls)
            calls.push_back({{"id", call.id},
                             {"type", "function"},
                             {"function", {{"name", call.name}, {"arguments", call.arguments}}}});
        message["tool_calls"] = std::move(calls);
    }
    return message;
}

nlohmann::json tool_result_message(const std::string& call_id, std::string text)
{
    return {{"role", "tool"}, {"tool_call_id", call_id}, {"content", std::move(text)}};
}

std::optional<AiErrorInfo> tool_loop(const ToolLoopHooks& hooks)
{
    // Counts across all turns of the run, not per turn.
    std::uint32_t calls_made = 0;
    while (true) {
        if (hooks.stop.stop_requested()) return std::nullopt;

        ChatResponse turn;
        try {
            // Text emitted before a failure has already been shown, but the turn is not recorded,
            // so the history doesn't hold it.
            turn = hooks.send_turn([&](std::string_view piece) {
                hooks.emit({AssistantEvent::TextDelta{std::string(piece)}});
            });
        } catch (const AiError& error) {
            return context_hint(error.info());
        }
        const double total = hooks.record_turn(assistant_message(turn), turn.cost);
        hooks.emit({AssistantEvent::Cost{total}});

        if (turn.tool_calls.empty()) return std::nullopt;
        // A stop that arrived during the request still leaves the turn recorded, so its calls are
        // answered here without running.
        if (hooks.stop.stop_requested()) {
            for (const ToolCall& call : turn.tool_calls)
                hooks.append(tool_result_message(call.id, std::string(stopped_text)));
            return std::nullopt;
        }

        std::vector<nlohmann::json> pending_parts;
        for (const ToolCall& call : turn.tool_calls) {
            // Read once per call, so the decision to skip and the reason given agree even if the
            // stop arrives in between.
            const bool stopped = hooks.stop.stop_requested();
            // With 38 calls made and a turn asking for 5, the first two run and the other three
            // get the "Not run" result.
            if (stopped || calls_made >= tool_call_limit) {
                hooks.append(tool_result_message(
                    call.id, stopped ? std::string(stopped_text)
                                     : fmt::format("Not run: this run reached its limit of {} tool calls.",
                                                   tool_call_limit)));
                continue;
            }
            // Counted before parsing, so calls with invalid arguments use up the limit too.
            ++calls_made;
            const std::optional<nlohmann::json> parsed = parse_arguments(call.arguments);
            const nlohmann::json arguments = parsed.value_or(nullptr);
            hooks.emit({AssistantEvent::ToolActivity{hooks.summary(call.name, arguments)}});
            if (!parsed) {
                hooks.append(tool_result_message(call.id, "Error: the arguments aren't valid JSON."));
                continue;
            }
            ToolOutput output = hooks.run_tool(call, arguments);
            for (nlohmann::json& part : output.parts) pending_parts.push_back(std::move(part));
            hooks.append(tool_result_message(call.id, std::move(output.text)));
        }
        // Held back until here so that no user message lands between the results of one turn.
        if (!pending_parts.empty()) {
            nlohmann::json content = nlohmann::json::array({{{"type", "text"}, {"text", "Content of the attachments read above:"}}});
            for (nlohmann::json& part : pending_parts) content.push_back(std::move(part));
            hooks.append({{"role", "user"}, {"content", std::move(content)}});
        }
        // Checked only after every call has its result. No further request goes out, so the model
        // doesn't answer the last results in this run.
        if (calls_made >= tool_call_limit) {
            hooks.emit({AssistantEvent::Notice{
                fmt::format("Stopped after {} tool calls, the limit for one run.", tool_call_limit)}});
            return std::nullopt;
        }
    }
}

}  // namespace agendo::ai
