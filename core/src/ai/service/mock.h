// The scripted stand-in for the AI service, used by the self-test and by UI
// tests (AGENDO_SCOUTRY_AI_MOCK names the script). It answers chat requests
// from the script's responses in order, streams their text in word pieces,
// records every request body (and appends it to AGENDO_SCOUTRY_AI_MOCK_LOG),
// and counts model-list requests so tests can see whether caches were used.
#pragma once

#include "ai/records.h"
#include "ai/runtime/stop_flag.h"
#include "ai/service/chat.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::ai {

struct MockToolCall {
    std::string name;
    nlohmann::json arguments;  // null when the script gives none
};

struct MockResponse {
    std::string text;
    std::vector<MockToolCall> tool_calls;
    double cost = 0.0;
    std::optional<std::uint16_t> status;  // the turn fails as if the service answered this
};

struct MockScript {
    std::optional<nlohmann::json> models;  // taken as the parsed `/models` answer; none: no model list
    std::optional<KeyInfo> key;            // none: the default "mock key"
    std::vector<MockResponse> responses;
    std::uint64_t chunk_delay_ms = 0;  // before each streamed piece
};

// Every member is optional and unknown ones are skipped. Throws JsonError
// for invalid JSON, a member given twice, a wrong type or a tool call without a name.
MockScript parse_mock_script(std::string_view text);

// The live state of one mock service; every member under `mutex`.
struct MockState {
    explicit MockState(MockScript script) : script(std::move(script)) {}

    std::mutex mutex;
    MockScript script;
    std::size_t next_response = 0;  // only ever moves forward
    std::vector<std::string> recorded_requests;
    std::uint64_t models_fetches = 0;
};

// Answers with the next scripted response: its text streamed in pieces cut
// after every space (a stop drops the pieces not yet sent), its tool calls
// with ids "call_<n>_<name>", its cost; or the error of its `status`.
// Never retried. Throws AiError for a scripted status.
ChatResponse mock_chat(MockState& state, const nlohmann::json& body, const TextCallback& on_text, const StopFlag& stop);

// The script's `models`; throws AiError (Network) when it has none.
nlohmann::json mock_models(MockState& state);

KeyInfo mock_key_info(MockState& state);

}  // namespace agendo::ai
