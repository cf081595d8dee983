/*
 * Plays the AI service from a JSON script. parse_mock_script checks the whole script up front and
 * turns it into typed responses, so the functions that answer requests needn't validate anything.
 * mock_chat, mock_models and mock_key_info then answer from one MockState and take its mutex for
 * every access. mock_chat holds the lock just long enough to copy its response, and streams the
 * text after releasing it.
 */
#include "ai/service/mock.h"

#include "ai/service/ai_error.h"
#include "ai/service/strict_json.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <limits>

namespace agendo::ai {

namespace {

using nlohmann::json;

// Being [[noreturn]], it lets callers carry on below the check as if the type were right. A bad
// cost reads: member "cost" must be a number.
[[noreturn]] void wrong_type(std::string_view member, std::string_view expected)
{
    throw JsonError(fmt::format("member \"{}\" must be {}", member, expected));
}

// Null means the member is absent; a JSON null gives a real pointer to a null value. Callers that
// treat both alike test is_null themselves, so "status": null is accepted while "text": null is a
// wrong type. The pointer leads into `object` and lasts no longer than it does.
const json* optional_member(const json& object, const char* name)
{
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::string string_member(const json& object, const char* name, std::string fallback)
{
    const json* value = optional_member(object, name);
    if (!value) return fallback;
    if (!value->is_string()) wrong_type(name, "a string");
    return value->get<std::string>();
}

double number_member(const json& object, const char* name)
{
    const json* value = optional_member(object, name);
    if (!value) return 0.0;
    if (!value->is_number()) wrong_type(name, "a number");
    return value->get<double>();
}

KeyInfo key_of(const json& key)
{
    if (!key.is_object()) wrong_type("key", "an object");
    KeyInfo info{string_member(key, "label", ""), std::nullopt, number_member(key, "usage"), false};
    // An absent or null limit leaves limit_remaining unset, which differs from a limit of 0.
    if (const json* limit = optional_member(key, "limit_remaining"); limit && !limit->is_null()) {
        if (!limit->is_number()) wrong_type("limit_remaining", "a number or null");
        info.limit_remaining = limit->get<double>();
    }
    return info;
}

MockResponse response_of(const json& response)
{
    if (!response.is_object()) wrong_type("responses", "an array of objects");
    MockResponse out{string_member(response, "text", ""), {}, number_member(response, "cost"), std::nullopt};
    if (const json* status = optional_member(response, "status"); status && !status->is_null()) {
        // Refuses -1 and 429.0, which aren't unsigned integers, and anything above 65535: 70000
        // would otherwise be cut to 4464 by the 16-bit cast.
        if (!status->is_number_unsigned() || status->get<std::uint64_t>() > std::numeric_limits<std::uint16_t>::max())
            wrong_type("status", "an HTTP status or null");
        out.status = status->get<std::uint16_t>();
    }
    if (const json* calls = optional_member(response, "tool_calls")) {
        if (!calls->is_array()) wrong_type("tool_calls", "an array");
        for (const json& call : *calls) {
            if (!call.is_object()) wrong_type("tool_calls", "an array of objects");
            const json* name = optional_member(call, "name");
            if (!name) throw JsonError("a tool call has no member \"name\"");
            if (!name->is_string()) wrong_type("name", "a string");
            const json* arguments = optional_member(call, "arguments");
            // A default json() is null, which marks a call without arguments.
            out.tool_calls.push_back({name->get<std::string>(), arguments ? *arguments : json()});
        }
    }
    return out;
}

// Appends the body as one line; the log is a test aid, so failures are ignored.
void append_to_log(const std::string& body)
{
    const char* path = std::getenv("AGENDO_SCOUTRY_AI_MOCK_LOG");
    if (path == nullptr || *path == '\0') return;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // Body and newline go out in one write, so with O_APPEND another writer can't get in between
    // them.
    const std::string line = body + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace

// Builds the script in a local, so an exception leaves nothing half filled. A null `models` or
// `key` counts as absent, but a null `responses` or `chunk_delay_ms` is a wrong type.
MockScript parse_mock_script(std::string_view text)
{
    const json root = parse_json_strict(text);
    if (!root.is_object()) throw JsonError("the script must be a JSON object");
    MockScript script;
    if (const json* models = optional_member(root, "models"); models && !models->is_null()) script.models = *models;
    if (const json* key = optional_member(root, "key"); key && !key->is_null()) script.key = key_of(*key);
    if (const json* responses = optional_member(root, "responses")) {
        if (!responses->is_array()) wrong_type("responses", "an array");
        for (const json& response : *responses) script.responses.push_back(response_of(response));
    }
    if (const json* delay = optional_member(root, "chunk_delay_ms")) {
        if (!delay->is_number_unsigned()) wrong_type("chunk_delay_ms", "a whole number of milliseconds");
        script.chunk_delay_ms = delay->get<std::uint64_t>();
    }
    return script;
}

// Each call logs and records its request before anything can fail, and uses up one response even
// when that response is an error.
ChatResponse mock_chat(MockState& state, const json& body, const TextCallback& on_text, const StopFlag& stop)
{
    const std::string body_text = compact_json(body);
    append_to_log(body_text);
    std::optional<MockResponse> response;
    std::chrono::milliseconds delay{};
    {
        std::lock_guard lock(state.mutex);
        state.recorded_requests.push_back(body_text);
        // A copy, so neither the waits between pieces nor the on_text callback run under the lock.
        if (state.next_response < state.script.responses.size()) response = state.script.responses[state.next_response];
        // Moves on past the end as well: with two responses the third call finds index 2, gets
        // none and answers with the fixed text below.
        ++state.next_response;
        delay = std::chrono::milliseconds(state.script.chunk_delay_ms);
    }
    if (!response) {
        const std::string text = "(The mock script has no more responses.)";
        on_text(text);
        return {text, {}, 0.0};
    }
    // A response with a status throws here, so its text, tool calls and cost go unused.
    if (response->status) throw AiError(error_for_status(*response->status, R"({"error":{"message":"mock error"}})"));

    ChatResponse turn{{}, {}, response->cost};
    const std::string_view text = response->text;
    // Each piece keeps its trailing space: "Hi big world" gives "Hi ", "big " and "world", and
    // joined together they equal the original. Empty text sends no piece.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t space = text.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? text.size() : space + 1;
        // Waiting on the flag, not sleeping, ends a slow scripted stream as soon as Stop is pressed.
        if (stop.stop_requested() || (delay.count() > 0 && stop.wait_for(delay))) break;
        const std::string_view piece = text.substr(start, end - start);
        on_text(piece);
        // Collects what was really sent, so after a stop the returned text matches what on_text
        // received.
        turn.text += piece;
        start = end;
    }
    // A stop ends only the text loop; the tool calls and cost are returned all the same. Numbering
    // starts at 0 in each response, so the first call to "search" is call_0_search in every turn.
    for (std::size_t number = 0; number < response->tool_calls.size(); ++number) {
        const MockToolCall& call = response->tool_calls[number];
        turn.tool_calls.push_back({fmt::format("call_{}_{}", number, call.name), call.name, compact_json(call.arguments)});
    }
    return turn;
}

json mock_models(MockState& state)
{
    std::lock_guard lock(state.mutex);
    // Counted before the check, so a request that fails for want of a list counts too.
    ++state.models_fetches;
    if (!state.script.models) throw AiError(ai_error(AiErrorKind::Network, "The mock script has no model list."));
    return *state.script.models;
}

KeyInfo mock_key_info(MockState& state)
{
    std::lock_guard lock(state.mutex);
    // Without a scripted key the answer is a made-up one with 10 remaining and no usage.
    return state.script.key.value_or(KeyInfo{"mock key", 10.0, 0.0, false});
}

}  // namespace agendo::ai
