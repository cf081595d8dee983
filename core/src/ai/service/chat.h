// One model turn as the chat service returns it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::ai {

struct ToolCall {
    std::string id;         // echoed back with the tool's result
    std::string name;
    std::string arguments;  // JSON text exactly as streamed; "{}" when none came

    bool operator==(const ToolCall&) const = default;
};

struct ChatResponse {
    std::string text;  // every content piece, in arrival order
    std::vector<ToolCall> tool_calls;
    double cost = 0.0;  // US dollars; 0 when the service reported none

    bool operator==(const ChatResponse&) const = default;
};

// Receives each streamed piece of the answer's text, in order, on the thread
// that runs the request, as soon as the line that carries it is complete.
using TextCallback = std::function<void(std::string_view piece)>;

}  // namespace agendo::ai
