// Reading a streamed chat answer: the body's bytes become text across
// arbitrary chunk boundaries, the text becomes server-sent-event lines, and
// the "data:" lines become text pieces, tool calls and the turn's cost.
#pragma once

#include "ai/service/chat.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace agendo::ai {

// Turns a byte stream cut anywhere into UTF-8 text: a character split
// between chunks is held back until its end arrives; invalid bytes become U+FFFD.
class Utf8ChunkDecoder {
public:
    std::string decode(std::string_view chunk);
    // What is still held back (an unfinished character), as U+FFFD.
    std::string flush();

private:
    std::string held_;
};

// The incremental parser of one answer; one per request attempt.
class SseAccumulator {
public:
    // Parses every complete line of `text` (after what an earlier push left
    // unfinished) and passes each non-empty content piece to `on_text`.
    // Throws AiError for an `error` event; the rest of the text is then left unread.
    void push(std::string_view text, const TextCallback& on_text);

    // The end marker "[DONE]" arrived.
    bool done() const { return done_; }

    // The turn so far. An unfinished last line is ignored. Throws AiError
    // when the whole body was one JSON object with an `error` member and no
    // event line: the service answered 200 with an error instead of a stream.
    ChatResponse finish();

private:
    struct Slot {
        std::string id, name, arguments;
    };

    void take_line(std::string_view line, const TextCallback& on_text);
    void merge_tool_calls(const nlohmann::json& deltas);

    std::string buffer_;
    std::string text_;
    std::vector<Slot> slots_;
    double cost_ = 0.0;
    bool done_ = false;
    bool saw_data_line_ = false;
    std::string plain_body_;  // the body while no "data:" line has come, to recognise a JSON error answer
};

}  // namespace agendo::ai
