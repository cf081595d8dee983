// The event-stream parser on its own: chunk boundaries, the UTF-8 decoder
// and the tool-call slots.
#include "ai/service/ai_error.h"
#include "ai/service/sse.h"
#include "base/utf8.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace agendo;
using namespace agendo::ai;

namespace {

// The text is kept twice, once from finish() and once from the callback, so tests can check that
// both ways agree.
struct Parsed {
    ChatResponse response;
    std::string pieces;  // every piece passed to the callback, joined
    bool done = false;
};

// The stream pushed in pieces cut at `cuts` (byte offsets, ascending) through the decoder.
Parsed parse(std::string_view bytes, const std::vector<std::size_t>& cuts = {})
{
    SseAccumulator events;
    Utf8ChunkDecoder decoder;
    Parsed parsed;
    const TextCallback on_text = [&](std::string_view piece) { parsed.pieces += piece; };
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        // The cuts must ascend and stay within the stream: cut - from is unsigned, and substr
        // throws once its start lies past the end.
        events.push(decoder.decode(bytes.substr(from, cut - from)), on_text);
        from = cut;
    }
    events.push(decoder.decode(bytes.substr(from)), on_text);
    // Hands over what the decoder still holds of an unfinished character, so it has to follow the
    // last decode and precede finish().
    events.push(decoder.flush(), on_text);
    parsed.done = events.done();
    parsed.response = events.finish();
    return parsed;
}

// The text goes into the JSON unescaped, so a quote or backslash in it would break the event. The
// event ends with one newline and no blank line, which means the parser has to work line by line.
std::string content_event(std::string_view text) { return R"(data: {"choices":[{"delta":{"content":")" + std::string(text) + "\"}}]}\n"; }

}  // namespace

TEST(SseStream, EverySplitOfTheStreamGivesTheSameTurn)
{
    // Mixes a comment line with CRLF, characters of two, three and four bytes, a tool call that
    // shares its event with the cost, a blank line and the end marker, so the cuts below land
    // inside each of them.
    const std::string stream = ": keep-alive\r\n" + content_event("Grüße, ") + content_event("日本 🎉") +
                               R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0,"function":{"name":"ls","arguments":"{}"}}]}}],"usage":{"cost":0.5}})"
                               "\n\ndata: [DONE]\n";
    const Parsed whole = parse(stream);
    EXPECT_EQ(whole.response.text, "Grüße, 日本 🎉");
    ASSERT_EQ(whole.response.tool_calls.size(), 1u);
    // Two cuts make a short middle push of 1, 2 or 7 bytes. A length of 1 can leave a single inner
    // byte of the four-byte 🎉 on its own.
    for (std::size_t first = 1; first < stream.size(); ++first) {
        for (std::size_t second : {first + 1, first + 2, first + 7}) {
            std::vector<std::size_t> cuts{first};
            // Near the end the second cut would reach or pass the end of the stream, so just the
            // first one is used.
            if (second < stream.size()) cuts.push_back(second);
            const Parsed split = parse(stream, cuts);
            ASSERT_EQ(split.response, whole.response) << "cut at " << first << " and " << second;
            ASSERT_EQ(split.pieces, whole.response.text);
            ASSERT_TRUE(split.done);
        }
    }
}

TEST(SseStream, DecoderMatchesOneWholeConversionAtEveryCut)
{
    // Valid characters of every length, then broken sequences: a lone
    // continuation, a truncated lead before ASCII, an overlong form, a surrogate.
    const std::string bytes = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\x89z\x80q\xE6\x97r\xC0\xAF\xED\xA0\x80\xF0\x9F";
    for (std::size_t first = 0; first <= bytes.size(); ++first) {
        // Starting at first, not first + 1, includes empty pushes: with both cuts at 0, the whole
        // string arrives in the third decode.
        for (std::size_t second = first; second <= bytes.size(); ++second) {
            Utf8ChunkDecoder decoder;
            std::string text = decoder.decode(bytes.substr(0, first));
            text += decoder.decode(bytes.substr(first, second - first));
            text += decoder.decode(bytes.substr(second));
            text += decoder.flush();
            ASSERT_EQ(text, utf8::lossy(bytes)) << first << ' ' << second;
        }
    }
}

TEST(SseStream, LinesAndMarkers)
{
    struct Case {
        std::string stream;
        std::string text;
        bool done;
    };
    // A line needs the exact prefix data: and a closing newline, so DATA: and the unfinished e
    // line give nothing. The done marker may have spaces around it but must be in capitals. Only
    // the delta of the first choice is read, which is why h and i are missing. Lines that aren't
    // valid JSON are skipped without ending the stream: substr(6, 20) cuts the x event off right
    // after "delta", and d still arrives.
    const Case cases[] = {
        {content_event("a") + "data:   [DONE]   \n", "a", true},
        {"data: [done]\n" + content_event("b"), "b", false},
        {content_event("") + content_event("c"), "c", false},
        {"data: " + content_event("x").substr(6, 20) + "\n" + content_event("d"), "d", false},
        {"event: content\n" + content_event("e").substr(0, content_event("e").size() - 1), "", false},
        {"DATA: {\"choices\":[{\"delta\":{\"content\":\"f\"}}]}\n", "", false},
        {"data: {\"choices\":[{\"delta\":{\"content\":\"g\"}},{\"delta\":{\"content\":\"h\"}}]}\n", "g", false},
        {"data: {\"choices\":[{\"message\":{\"content\":\"i\"}}]}\n", "", false},
        {"data: {\"choices\":[{\"delta\":{\"content\":\"j\"}}]}\r\r\n", "j", false},
        {"data: {\"choices\":[{\"delta\":{\"content\":\"k\"}}]} trailing\n", "", false},
        {"data: {\"choices\":{\"0\":{\"delta\":{\"content\":\"l\"}}}}\n", "", false},
        {"data: {\"choices\":[{\"delta\":{\"content\":\"\\u00e9\\n\"}}]}\n", "é\n", false},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.stream);
        EXPECT_EQ(parsed.response.text, c.text) << c.stream;
        EXPECT_EQ(parsed.pieces, c.text) << c.stream;
        EXPECT_EQ(parsed.done, c.done) << c.stream;
    }
}

TEST(SseStream, TheLastCostReportWins)
{
    // The cost given as a string neither throws nor keeps the later 0.03 from being taken.
    const Parsed parsed = parse("data: {\"usage\":{\"cost\":0.01}}\ndata: {\"usage\":{\"cost\":\"9\"}}\n"
                                "data: {\"usage\":{\"cost\":0.03}}\n");
    EXPECT_EQ(parsed.response.cost, 0.03);
    EXPECT_EQ(parse("data: {\"usage\":{\"cost\":2}}\n").response.cost, 2.0);
    // A negative cost passes through unchanged.
    EXPECT_EQ(parse("data: {\"usage\":{\"cost\":-1}}\n").response.cost, -1.0);
}

// Deltas are merged into slots by index. A slot that never gets an id is named call_ plus its slot
// number, without the tool name that the mock provider appends.
TEST(SseStream, ToolCallSlots)
{
    const auto delta = [](std::string_view calls) {
        return "data: {\"choices\":[{\"delta\":{\"tool_calls\":" + std::string(calls) + "}}]}\n";
    };
    struct Case {
        std::string stream;
        std::vector<ToolCall> calls;
    };
    const Case cases[] = {
        // Index 1 before any index 0: slot 0 never gets a name and is dropped; slot 1 keeps its number.
        {delta(R"([{"index":1,"function":{"name":"read","arguments":"{\"a\":1}"}}])") +
             delta(R"([{"index":0,"id":"c0"}])"),
         {{"call_1", "read", R"({"a":1})"}}},
        // Arguments that never arrive, or only white space, become {}.
        {delta(R"([{"index":0,"id":"x","function":{"name":"ls"}},{"index":1,"function":{"name":"pwd","arguments":" \n"}}])"),
         {{"x", "ls", "{}"}, {"call_1", "pwd", "{}"}}},
        // No index, or not an unsigned integer: a new slot each time.
        {delta(R"([{"function":{"name":"a"}},{"index":-1,"function":{"name":"b"}},{"index":"0","function":{"name":"c"}}])"),
         {{"call_0", "a", "{}"}, {"call_1", "b", "{}"}, {"call_2", "c", "{}"}}},
        // An absurd index can't make the parser allocate billions of slots.
        {delta(R"([{"index":4000000000,"id":"big","function":{"name":"huge"}}])"), {{"big", "huge", "{}"}}},
        // Arguments pass on exactly as streamed, not validated.
        {delta(R"([{"index":0,"function":{"name":"f","arguments":" {broken "}}])"), {{"call_0", "f", " {broken "}}},
        // A later id replaces an earlier one; names append.
        {delta(R"([{"index":0,"id":"a","function":{"name":"re"}}])") + delta(R"([{"index":0,"id":"b","function":{"name":"ad"}}])"),
         {{"b", "read", "{}"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.stream).response.tool_calls, c.calls) << c.stream;
}

TEST(SseStream, AnErrorEventStopsReadingTheRest)
{
    SseAccumulator events;
    std::string pieces;
    try {
        // The three events arrive in a single push. The first has already reached the callback
        // when the second throws, so its text stays delivered and the third is never read.
        events.push(content_event("before") + "data: {\"error\":{\"message\":\"gone\"}}\n" + content_event("after"),
                    [&](std::string_view piece) { pieces += piece; });
        // Reached only if push returns normally.
        ADD_FAILURE() << "no error";
    } catch (const AiError& error) {
        EXPECT_EQ(error.info(), ai_error(AiErrorKind::Other, "gone"));
    }
    EXPECT_EQ(pieces, "before");
}

TEST(SseStream, APlainJsonErrorBodyIsAnErrorOnlyWithoutEventLines)
{
    // Push and finish run in one lambda, so EXPECT_THROW accepts the error from either of them.
    const auto finish = [](std::string_view body) {
        SseAccumulator events;
        events.push(body, [](std::string_view) {});
        return events.finish();
    };
    EXPECT_THROW(finish(R"({"error":{"message":"bad"}})"), AiError);
    // A body spread over several lines is still recognised, and an error with a code but no
    // message counts too.
    EXPECT_THROW(finish("{\"error\":\n{\"code\":401}}\n"), AiError);
    // One data line marks the body as an event stream, so the bare JSON after it is ignored.
    EXPECT_EQ(finish(content_event("ok") + R"({"error":{"message":"bad"}})" + "\n").text, "ok");
    EXPECT_EQ(finish(R"({"choices":[]})"), ChatResponse{});
    EXPECT_EQ(finish(""), ChatResponse{});
}
