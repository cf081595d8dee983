// The body of one chat request, built anew for every model turn from the
// conversation as it stands, and the token estimate of a conversation.
// nlohmann::json keeps object keys sorted, so `dump()` is compact with keys
// in byte order, as the service's request recordings expect.
#pragma once

#include "ai/records.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace agendo::ai {

struct ChatRequest {
    const std::optional<ModelInfo>& model;  // none before the conversation's first choice
    const std::string& system_prompt;       // empty when none is set
    const nlohmann::json& messages;         // the history, an array, as stored
    const nlohmann::json& tools;            // the tool definitions, an array
    bool web_access = false;
};

// model, messages (the system prompt first, then the history adapted to the
// model), tools, streaming with the cost reported, and the web plugin only
// with web access on.
nlohmann::json request_body(const ChatRequest& request);

// The message as `model` may receive it: file and image parts the model
// can't read become text parts that say so, and the internal `_name` member
// of a part is dropped. The stored message is left as it is, so a later model
// that reads them gets the parts again.
nlohmann::json adapt_message(const nlohmann::json& message, const ModelInfo& model);

// A rough size of the conversation in tokens: its bytes divided by 4.
std::uint64_t estimated_tokens(const std::string& system_prompt, const nlohmann::json& messages);

}  // namespace agendo::ai
