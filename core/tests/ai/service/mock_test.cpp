/*
 * Checks a scripted provider by comparing what chats return, stream, throw and record with what
 * the script says. A test builds its provider from JSON with mock_of or from a script struct, and
 * chat then runs one turn and gathers reply, streamed pieces and error in a Turn. Scripted
 * responses are used up in order, so successive chats on one provider depend on each other. Where
 * just a message matters, error_of turns the thrown AiError into a string.
 */
#include "ai/service/ai_error.h"
#include "ai/service/provider.h"
#include "fixtures.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

using namespace agendo;
using namespace agendo::ai;
using test::ScopedEnv;

namespace {

// A thrown AiError leaves response empty and fills error, so a test that dereferences one of them
// relies on knowing which way the chat ended.
struct Turn {
    std::optional<ChatResponse> response;
    std::optional<AiErrorInfo> error;
    std::vector<std::string> pieces;
};

// Catches AiError alone; another exception type escapes and fails the test. Each piece is copied
// into a string, so the Turn doesn't depend on how long the view stays valid.
Turn chat(const Provider& provider, const nlohmann::json& body = {{"n", 1}}, const StopFlag& stop = StopFlag())
{
    Turn turn;
    try {
        turn.response = provider.chat("", body, [&](std::string_view piece) { turn.pieces.emplace_back(piece); }, stop);
    } catch (const AiError& error) {
        turn.error = error.info();
    }
    return turn;
}

Provider mock_of(std::string_view script) { return Provider::mock(parse_mock_script(script)); }

// The fallback text makes a call that didn't throw show up as a plain mismatch against the
// expected message.
std::string error_of(const std::function<void()>& call)
{
    try {
        call();
    } catch (const AiError& error) {
        return error.info().message;
    }
    return "no error";
}

}  // namespace

TEST(MockService, AnEmptyScriptAnswersEverythingWithItsDefaults)
{
    const Provider provider = mock_of("{}");
    const Turn turn = chat(provider);
    EXPECT_EQ(turn.response, (ChatResponse{"(The mock script has no more responses.)", {}, 0.0}));
    // The fallback answer contains spaces but arrives as one piece, unlike scripted text.
    EXPECT_THAT(turn.pieces, testing::ElementsAre("(The mock script has no more responses.)"));
    EXPECT_EQ(error_of([&] { provider.models(); }), "The mock script has no model list.");
    EXPECT_EQ(provider.key_info("ignored"), (KeyInfo{"mock key", 10.0, 0.0, false}));
    // The models() call above threw, yet it counts as a fetch.
    EXPECT_EQ(provider.models_fetches(), 1u);
}

TEST(MockService, StreamsTextInPiecesCutAfterEachSpace)
{
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    // A cut falls behind each space, so two spaces in a row give a piece that is only a space. A
    // space at the very end opens no empty last piece, and empty text streams nothing.
    const Case cases[] = {
        {"one two three", {"one ", "two ", "three"}},
        {"a  b", {"a ", " ", "b"}},
        {"end ", {"end "}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const Turn turn = chat(Provider::mock({std::nullopt, std::nullopt, {{c.text, {}, 0.0, std::nullopt}}, 0}));
        EXPECT_EQ(turn.pieces, c.pieces) << c.text;
        EXPECT_EQ(turn.response->text, c.text);
    }
}

TEST(MockService, ScriptedTurnsInOrderThenNoMoreResponses)
{
    const test::TempFolder log_dir;
    const std::string log = (log_dir.path() / "requests.log").string();
    // Set before the provider is built and kept until the test ends, so it covers construction as
    // well as the three chats.
    const ScopedEnv log_env("AGENDO_SCOUTRY_AI_MOCK_LOG", log);
    const Provider provider = mock_of(R"({"responses":[
        {"status":402,"text":"never streamed"},
        {"text":"Done.","cost":0.25,"tool_calls":[{"name":"read_file","arguments":{"path":"a.md","z":[1]}},{"name":"edit_file"}]}
    ]})");
    const nlohmann::json body = {{"z", 1}, {"a", "é"}};
    // This entry has text too, but its status makes the turn an error before a piece goes out.
    const Turn refused = chat(provider, body);
    EXPECT_EQ(refused.error, ai_error(AiErrorKind::OutOfCredit, "Out of credit. Add credits on OpenRouter to continue."));
    EXPECT_TRUE(refused.pieces.empty());
    const Turn answered = chat(provider, body);
    // The ids join a counter and the tool name. Arguments come back as compact JSON text, and a
    // call scripted without them gets the text null.
    EXPECT_EQ(answered.response, (ChatResponse{"Done.",
                                               {{"call_0_read_file", "read_file", R"({"path":"a.md","z":[1]})"},
                                                {"call_1_edit_file", "edit_file", "null"}},
                                               0.25}));
    EXPECT_EQ(chat(provider, body).response->text, "(The mock script has no more responses.)");

    // nlohmann::json sorts object keys, so a precedes z although the body lists z first; é stays
    // as UTF-8 and isn't escaped.
    const std::string line = R"({"a":"é","z":1})";
    // Refused, answered and past the end of the script: all three requests are recorded.
    EXPECT_EQ(provider.recorded_requests(), std::vector<std::string>(3, line));
    EXPECT_EQ(test::slurp(log), line + "\n" + line + "\n" + line + "\n");
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    // The umask can only be read by setting it, so the lambda sets 0 and puts the old value back
    // at once. With a umask of 022 the expected mode is 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~[] { const mode_t mask = ::umask(0); ::umask(mask); return mask; }());
}

TEST(MockService, ScriptedStatusesMapLikeTheService)
{
    const Provider provider = mock_of(R"({"responses":[{"status":401},{"status":429},{"status":500}]})");
    EXPECT_EQ(chat(provider).error->kind, AiErrorKind::KeyRejected);
    EXPECT_EQ(chat(provider).error->message, "OpenRouter is rate limiting requests. mock error");  // not retried
    EXPECT_EQ(chat(provider).error->message, "OpenRouter returned HTTP 500. mock error");
    // A retry of the 429 would add a fourth request and use up the 500 entry early.
    EXPECT_EQ(provider.recorded_requests().size(), 3u);
}

TEST(MockService, AStopEndsASlowStreamAtOnceButKeepsTheToolCalls)
{
    // The delay is an hour, so the test ends in reasonable time only if the stop interrupts the
    // wait.
    const Provider provider =
        mock_of(R"({"chunk_delay_ms":3600000,"responses":[{"text":"one two","tool_calls":[{"name":"ls"}]}]})");
    StopFlag stop;
    auto turn = std::async(std::launch::async, [&] { return chat(provider, {}, stop); });
    stop.request_stop();
    const Turn stopped = turn.get();
    // Holds whether the stop comes before the chat begins or during its first pause, because the
    // pause precedes the first piece.
    EXPECT_EQ(stopped.response->text, "");
    EXPECT_EQ(stopped.response->tool_calls.size(), 1u);
}

TEST(MockService, ScriptFileErrors)
{
    const test::TempFolder folder;
    const std::string dir = folder.path().string();
    struct Case {
        std::string script;
        std::string message_start;
    };
    const Case cases[] = {
        {R"({"responses":{}})", "The mock script " + dir + "/s.json isn't valid: member \"responses\" must be an array"},
        {R"({"responses":[{"cost":"1"}]})", "The mock script " + dir + "/s.json isn't valid: member \"cost\" must be a number"},
        {R"({"key":null,"key":{}})", "The mock script " + dir + "/s.json isn't valid: duplicate member \"key\""},
        {R"({"responses":[{"tool_calls":[{"arguments":1}]}]})",
         "The mock script " + dir + "/s.json isn't valid: a tool call has no member \"name\""},
        {"{\n  \"responses\": [\n", "The mock script " + dir + "/s.json isn't valid: [json.exception.parse_error.101] parse error at line 3"},
    };
    for (const Case& c : cases) {
        folder.put("s.json", c.script);
        const ScopedEnv mock("AGENDO_SCOUTRY_AI_MOCK", dir + "/s.json");
        EXPECT_THAT(error_of([] { Provider::from_env(); }), testing::StartsWith(c.message_start));
    }
    EXPECT_EQ(error_of([&] { Provider::mock_from_file(dir + "/missing.json"); }),
              "Couldn't read the mock script " + dir + "/missing.json: No such file or directory");
}

TEST(MockService, ScriptedKeyAndModels)
{
    // A null limit_remaining becomes nullopt, the integer usage reads as 2.0, and the unknown
    // member x is accepted.
    const Provider provider = mock_of(R"({"models":{"data":[]},"key":{"label":"team","limit_remaining":null,"usage":2},"x":0})");
    EXPECT_EQ(provider.key_info(""), (KeyInfo{"team", std::nullopt, 2.0, false}));
    EXPECT_EQ(provider.models(), nlohmann::json::parse(R"({"data":[]})"));
    EXPECT_EQ(provider.models_fetches(), 1u);
}
