/*
 * Turns the pieces of a streamed answer into one ChatResponse. Bytes go through `decode`, and its
 * text into `push`, which cuts it into lines; `take_line` reads each event and `merge_tool_calls`
 * joins the fragments of tool calls. Text, calls and cost gather in the accumulator until
 * `finish`, which moves them out and so belongs once at the end. A body without any event line is
 * kept aside, so that `finish` can recognise an error answer.
 */
#include "ai/service/sse.h"

#include "ai/service/ai_error.h"
#include "base/text.h"
#include "base/utf8.h"

#include <nlohmann/json.hpp>

namespace agendo::ai {

namespace {

using nlohmann::json;

// Beyond this a tool-call index is taken as garbage: growing the slots up to
// an index of four billion would exhaust memory. Real turns use a handful.
constexpr std::uint64_t max_tool_slots = 1024;

// A JSON error answer is small; a larger plain body is no error answer.
constexpr std::size_t max_plain_body = 1 << 20;

// Bytes at the end of `bytes` that start a character whose remaining bytes
// haven't arrived yet.
std::size_t incomplete_tail(std::string_view bytes)
{
    // Three bytes back are enough, as a UTF-8 character has at most four. For E2 82 the first step
    // skips 82, the second finds E2, which needs three bytes with two present, so 2 is returned.
    // With AC added the length equals `back`, and the result is 0.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    // Reached for empty input or when the bytes looked at are all continuation bytes: no
    // unfinished start was found, so nothing is held back.
    return 0;
}

// The pointer refers into `object` and is valid only as long as that value lives unchanged. A
// value that isn't an object reads as one without members, so lookups can be chained without type
// checks.
const json* member(const json& object, const char* name)
{
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// The error an `error` member reports: its numeric code maps like an HTTP
// status, with its message as the detail.
AiErrorInfo error_of(const json& error)
{
    const json* message = member(error, "message");
    const std::string text = message && message->is_string() ? message->get<std::string>()
                                                              : "The model stopped with an error.";
    const json* code = member(error, "code");
    // A code that is missing, negative, zero or a string such as "429" gives the kind Other.
    if (code && code->is_number_unsigned()) {
        const auto status = static_cast<std::uint16_t>(code->get<std::uint64_t>());
        // The message is wrapped in the shape of an HTTP error body, so `error_for_status` handles
        // both sources alike.
        if (status != 0) return error_for_status(status, json{{"error", {{"message", text}}}}.dump());
    }
    return ai_error(AiErrorKind::Other, text);
}

}  // namespace

std::string Utf8ChunkDecoder::decode(std::string_view chunk)
{
    std::string bytes = std::move(held_);
    bytes.append(chunk);
    // The tail is measured on the held bytes and the chunk together. With "a" and E2 in one chunk
    // and 82 AC in the next, the first call returns "a" and holds E2, the second returns the whole
    // euro sign.
    held_ = bytes.substr(bytes.size() - incomplete_tail(bytes));
    bytes.resize(bytes.size() - held_.size());
    if (utf8::is_valid(bytes)) return bytes;
    return utf8::lossy(bytes);
}

std::string Utf8ChunkDecoder::flush() { return utf8::lossy(std::exchange(held_, {})); }

void SseAccumulator::push(std::string_view text, const TextCallback& on_text)
{
    // The size is tested before appending, so the last append may pass the limit; `finish` tests
    // it again and then doesn't parse the body.
    if (!saw_data_line_ && plain_body_.size() <= max_plain_body) plain_body_.append(text);
    buffer_.append(text);
    std::size_t start = 0;
    try {
        for (std::size_t end; (end = buffer_.find('\n', start)) != std::string::npos; start = end + 1) {
            // `line` points into `buffer_`, which must stay untouched while lines are taken; the
            // lines read are erased together after the loop.
            std::string_view line(buffer_.data() + start, end - start);
            while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            take_line(line, on_text);
        }
    } catch (...) {
        // The lines already taken are still in the buffer here; left there, a later push would
        // read them a second time.
        buffer_.clear();
        throw;
    }
    buffer_.erase(0, start);
}

void SseAccumulator::take_line(std::string_view line, const TextCallback& on_text)
{
    // Blank lines, comments and other fields are skipped. Each "data:" line is read as an event of
    // its own.
    if (!line.starts_with("data:")) return;
    if (!saw_data_line_) {
        saw_data_line_ = true;
        plain_body_ = {};
    }
    const std::string_view data = text::trim(line.substr(5));
    if (data == "[DONE]") {
        done_ = true;
        return;
    }
    // A tree per event reads about 100 MB/s of events, off the UI thread: a
    // second of streaming costs well under a millisecond.
    const json event = json::parse(data, nullptr, false);
    // A line that isn't valid JSON is passed over, and the stream goes on.
    if (event.is_discarded()) return;
    if (const json* error = member(event, "error")) throw AiError(error_of(*error));

    static const auto cost_at = json::json_pointer("/usage/cost");
    // Read before the choices, because an event with the usage may have an empty list of them. A
    // later figure replaces the earlier one.
    if (event.contains(cost_at) && event.at(cost_at).is_number()) cost_ = event.at(cost_at).get<double>();

    const json* choices = member(event, "choices");
    if (!choices || !choices->is_array() || choices->empty()) return;
    const json* delta = member((*choices)[0], "delta");
    if (!delta) return;
    if (const json* content = member(*delta, "content"); content && content->is_string()) {
        const auto& piece = content->get_ref<const std::string&>();
        if (!piece.empty()) {
            text_ += piece;
            on_text(piece);
        }
    }
    if (const json* calls = member(*delta, "tool_calls"); calls && calls->is_array()) merge_tool_calls(*calls);
}

void SseAccumulator::merge_tool_calls(const json& deltas)
{
    for (const json& call : deltas) {
        const json* index = member(call, "index");
        // A call without a usable index gets a new slot at the end. Index 2 with no slots yet
        // grows the list to three, and `finish` leaves out those that never get a name.
        std::size_t slot = slots_.size();
        if (index && index->is_number_unsigned() && index->get<std::uint64_t>() < max_tool_slots)
            slot = index->get<std::size_t>();
        if (slot >= slots_.size()) slots_.resize(slot + 1);
        // Taken after the resize, which may move the slots.
        Slot& target = slots_[slot];
        // The id is replaced, while name and arguments are appended: `{"a"` followed by `:1}`
        // gives `{"a":1}`.
        if (const json* id = member(call, "id"); id && id->is_string()) target.id = id->get<std::string>();
        const json* function = member(call, "function");
        if (!function) continue;
        if (const json* name = member(*function, "name"); name && name->is_string())
            target.name += name->get_ref<const std::string&>();
        if (const json* arguments = member(*function, "arguments"); arguments && arguments->is_string())
            target.arguments += arguments->get_ref<const std::string&>();
    }
}

ChatResponse SseAccumulator::finish()
{
    if (!saw_data_line_ && plain_body_.size() <= max_plain_body) {
        const json body = json::parse(plain_body_, nullptr, false);
        if (const json* error = member(body, "error")) throw AiError(error_of(*error));
    }
    ChatResponse response{std::move(text_), {}, cost_};
    for (std::size_t number = 0; number < slots_.size(); ++number) {
        Slot& slot = slots_[number];
        if (slot.name.empty()) continue;
        // Numbered by slot, not by place in the result: if slot 0 has no name, the call in slot 1
        // still becomes "call_1".
        if (slot.id.empty()) slot.id = "call_" + std::to_string(number);
        // A call without arguments gets an empty object, so that the text is valid JSON.
        if (text::trim(slot.arguments).empty()) slot.arguments = "{}";
        response.tool_calls.push_back({std::move(slot.id), std::move(slot.name), std::move(slot.arguments)});
    }
    return response;
}

}  // namespace agendo::ai
