// One tool loop against a provider with the conversation kept in memory, the
// body built by `request_body` for every turn: shared by the loop's tests and
// its benchmark.
#pragma once

#include "ai/runs/request_body.h"
#include "ai/runs/tool_loop.h"
#include "ai/service/provider.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace agendo::test {

// Stands in for the owner of a conversation: the loop's callbacks read and change these fields
// directly. They capture `this`, so the object has to stay in place while `run` is working.
struct MockRun {
    explicit MockRun(ai::Provider service) : provider(std::move(service)) {}

    ai::Provider provider;
    std::optional<ModelInfo> model = ModelInfo{"mock/model", "Mock", 0, 0, 0, 0, true, true};
    std::string system_prompt;
    // Starts as an empty array because a default json value is null.
    nlohmann::json tools = nlohmann::json::array();
    nlohmann::json history = nlohmann::json::array();
    // Has to be set before a run in which the model calls a tool; calling an empty std::function
    // throws std::bad_function_call.
    std::function<ai::ToolOutput(const ai::ToolCall&, const nlohmann::json&)> tool;
    std::vector<AssistantEvent> events;
    double total = 0;
    ai::StopFlag stop;

    // History, events and total aren't reset, so a second call continues the same conversation.
    std::optional<AiErrorInfo> run()
    {
        return ai::tool_loop({
            .send_turn =
                [this](const ai::TextCallback& on_text) {
                    // The body is built from the current history, so messages added after one turn
                    // are part of the next request. The same stop flag goes to the provider and to
                    // the loop.
                    return provider.chat("mock", ai::request_body({model, system_prompt, history, tools, true}),
                                         on_text, stop);
                },
            .record_turn =
                [this](nlohmann::json message, double cost) {
                    history.push_back(std::move(message));
                    // Returns the running total after adding this turn's cost, not the cost
                    // itself.
                    return total += cost;
                },
            .append = [this](nlohmann::json message) { history.push_back(std::move(message)); },
            .summary = [](const std::string& name, const nlohmann::json&) { return "Running " + name; },
            .run_tool = [this](const ai::ToolCall& call, const nlohmann::json& arguments) { return tool(call, arguments); },
            .emit = [this](AssistantEvent event) { events.push_back(std::move(event)); },
            .stop = stop,
        });
    }
};

}  // namespace agendo::test
