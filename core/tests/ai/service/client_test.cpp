// The real service client against a scripted server on 127.0.0.1.
#include "ai/service/ai_error.h"
#include "ai/service/provider.h"
#include "fixtures.h"
#include "loopback_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace agendo;
using namespace agendo::ai;
using namespace std::chrono_literals;
using test::event_stream;
using test::http_reply;
using test::LoopbackServer;

namespace {

constexpr std::string_view key = "sk-or-v1-SECRET-4242";

struct Turn {
    std::optional<ChatResponse> response;
    std::optional<AiErrorInfo> error;
    std::vector<std::string> pieces;
};

Turn chat(const Provider& provider, const StopFlag& stop = StopFlag(), const nlohmann::json& body = {{"stream", true}})
{
    Turn turn;
    try {
        turn.response = provider.chat(key, body, [&](std::string_view piece) { turn.pieces.emplace_back(piece); }, stop);
    } catch (const AiError& error) {
        turn.error = error.info();
    }
    return turn;
}

// Rate-limit waits that take no time: each is recorded and moves the clock on.
class InstantClock : public Clock {
public:
    time_point now() const override { return time_point(elapsed); }
    bool wait_for(duration delay, const StopFlag&) const override
    {
        waits.push_back(delay);
        elapsed += delay;
        return true;
    }
    mutable std::vector<duration> waits;
    mutable duration elapsed{};
};

// A wait that lasts until the stop flag is set, announcing that it began.
class StoppableClock : public Clock {
public:
    time_point now() const override { return {}; }
    bool wait_for(duration, const StopFlag& stop) const override
    {
        waiting.set_value();
        return !stop.wait_for(1h);
    }
    mutable std::promise<void> waiting;
};

}  // namespace

TEST(ChatClient, SendsTheRequestByteForByte)
{
    LoopbackServer server({event_stream("data: [DONE]\n\n")});
    const test::ScopedEnv url("AGENDO_SCOUTRY_OPENROUTER_URL", server.base_url() + "//");
    const test::ScopedEnv mock("AGENDO_SCOUTRY_AI_MOCK", "");
    const nlohmann::json body = {{"stream", true}, {"model", "m"}, {"messages", {{{"role", "user"}, {"content", "é"}}}}};
    ASSERT_TRUE(chat(Provider::from_env(), StopFlag(), body).response);

    const std::string sent = R"({"messages":[{"content":"é","role":"user"}],"model":"m","stream":true})";
    EXPECT_THAT(server.requests(), testing::ElementsAre("POST /api/v1/chat/completions HTTP/1.1\r\n"
                                                        "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"
                                                        "User-Agent: AgendoScoutry/1.0.2\r\n"
                                                        "Accept: */*\r\n"
                                                        "Content-Type: application/json\r\n"
                                                        "Authorization: Bearer sk-or-v1-SECRET-4242\r\n"
                                                        "HTTP-Referer: https://github.com/agendo-scoutry\r\n"
                                                        "X-Title: Agendo Scoutry\r\n"
                                                        "Content-Length: " + std::to_string(sent.size()) + "\r\n"
                                                        "\r\n" + sent));
}

TEST(ChatClient, StreamsTextToolCallsAndCostPastCommentsAndMalformedLines)
{
    const std::string stream =
        ": OPENROUTER PROCESSING\n\n"
        "event: message\nid: 7\nretry: 10\n"
        "data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\r\n\r\n"
        "data:not json\n"
        "data: {\"choices\":[]}\n"
        "data:{\"choices\":[{\"delta\":{\"content\":\"lo\",\"tool_calls\":[{\"index\":0,\"id\":\"c1\",\"function\":"
        "{\"name\":\"read_\",\"arguments\":\"{\\\"pa\"}}]}}]}\n"
        "\n"
        "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"name\":\"file\",\"arguments\":"
        "\"th\\\":1}\"}}]}}],\"usage\":{\"cost\":0.0025}}\n"
        "data:  [DONE]  \n";
    LoopbackServer server({event_stream(stream)});
    const Turn turn = chat(Provider::real(server.base_url()));
    ASSERT_TRUE(turn.response) << turn.error->message;
    EXPECT_EQ(turn.response->text, "Hello");
    EXPECT_THAT(turn.pieces, testing::ElementsAre("Hel", "lo"));
    EXPECT_THAT(turn.response->tool_calls, testing::ElementsAre(ToolCall{"c1", "read_file", R"({"path":1})"}));
    EXPECT_EQ(turn.response->cost, 0.0025);
}

TEST(ChatClient, MapsEveryStatusToItsError)
{
    const std::string long_body(5000, 'x');
    struct Case {
        test::Reply reply;
        AiErrorInfo expected;
    };
    const Case cases[] = {
        {http_reply(401, R"({"error":{"message":"bad key"}})"),
         {AiErrorKind::KeyRejected, "Key rejected. Check the OpenRouter API key in Settings.", false,
          "https://openrouter.ai/settings/keys"}},
        {http_reply(402, ""),
         {AiErrorKind::OutOfCredit, "Out of credit. Add credits on OpenRouter to continue.", false,
          "https://openrouter.ai/settings/credits"}},
        {http_reply(503, R"({"error":{"message":"No provider is available"}})"),
         {AiErrorKind::Other, "OpenRouter returned HTTP 503. No provider is available", true, ""}},
        {http_reply(500, long_body, "text/plain"),
         {AiErrorKind::Other, "OpenRouter returned HTTP 500. " + long_body.substr(0, 300), true, ""}},
        {http_reply(500, std::string(299, 'x') + "é tail", "text/plain"),
         {AiErrorKind::Other, "OpenRouter returned HTTP 500. " + std::string(299, 'x') + "é", true, ""}},
        {http_reply(404, ""), {AiErrorKind::Other, "OpenRouter returned HTTP 404. ", true, ""}},
        {http_reply(400, R"({"error":{"message":7}})"),
         {AiErrorKind::Other, R"(OpenRouter returned HTTP 400. {"error":{"message":7}})", true, ""}},
        {http_reply(201, "created"), {AiErrorKind::Other, "OpenRouter returned HTTP 201. created", true, ""}},
    };
    for (const Case& c : cases) {
        LoopbackServer server({c.reply});
        const Turn turn = chat(Provider::real(server.base_url()));
        ASSERT_TRUE(turn.error) << c.expected.message;
        EXPECT_EQ(*turn.error, c.expected);
    }
}

TEST(ChatClient, ReportsAnUnreachableServiceAsANetworkError)
{
    int port = 0;
    {
        LoopbackServer closed({});
        port = closed.port();
    }
    const Turn turn = chat(Provider::real("http://127.0.0.1:" + std::to_string(port) + "/api/v1"));
    ASSERT_TRUE(turn.error);
    EXPECT_EQ(turn.error->kind, AiErrorKind::Network);
    EXPECT_THAT(turn.error->message, testing::StartsWith("Couldn't reach OpenRouter: "));
    EXPECT_TRUE(turn.error->retryable);
}

TEST(ChatClient, StreamCutInsideAnEventIsANetworkErrorAfterTheTextSoFar)
{
    LoopbackServer server({event_stream("data: {\"choices\":[{\"delta\":{\"content\":\"Hi\"}}]}\n"
                                        "data: {\"choices\":[{\"del",
                                        /*cut=*/true)});
    const Turn turn = chat(Provider::real(server.base_url()));
    ASSERT_TRUE(turn.error);
    EXPECT_EQ(turn.error->kind, AiErrorKind::Network);
    EXPECT_THAT(turn.error->message, testing::StartsWith("Couldn't reach OpenRouter: "));
    EXPECT_THAT(turn.pieces, testing::ElementsAre("Hi"));
}

TEST(ChatClient, ErrorEventsUnderStatus200AreErrors)
{
    struct Case {
        std::string events;
        AiErrorInfo expected;
    };
    const Case cases[] = {
        {"data: {\"error\":{\"message\":\"Provider overloaded\",\"code\":502}}\n",
         {AiErrorKind::Other, "OpenRouter returned HTTP 502. Provider overloaded", true, ""}},
        {"data: {\"error\":{\"message\":\"Context too long\"}}\n", {AiErrorKind::Other, "Context too long", true, ""}},
        {"data: {\"error\":{\"code\":402}}\n",
         {AiErrorKind::OutOfCredit, "Out of credit. Add credits on OpenRouter to continue.", false,
          "https://openrouter.ai/settings/credits"}},
        {"data: {\"error\":null}\n", {AiErrorKind::Other, "The model stopped with an error.", true, ""}},
        // Code 0 is no status.
        {"data: {\"error\":{\"message\":\"m\",\"code\":0}}\n", {AiErrorKind::Other, "m", true, ""}},
    };
    for (const Case& c : cases) {
        LoopbackServer server({event_stream(c.events)});
        const Turn turn = chat(Provider::real(server.base_url()));
        ASSERT_TRUE(turn.error) << c.events;
        EXPECT_EQ(*turn.error, c.expected);
    }
}

TEST(ChatClient, JsonErrorBodyUnderStatus200IsTheErrorItHolds)
{
    struct Case {
        std::string body;
        std::optional<AiErrorInfo> expected;  // none: an empty turn
    };
    const Case cases[] = {
        {R"({"error":{"message":"openai/gpt-x is not a valid model ID","code":400}})",
         AiErrorInfo{AiErrorKind::Other, "OpenRouter returned HTTP 400. openai/gpt-x is not a valid model ID", true, ""}},
        {R"({"id":"gen-1","choices":[{"message":{"content":"not streamed"}}]})", std::nullopt},
        {"[1,2]", std::nullopt},
    };
    for (const Case& c : cases) {
        LoopbackServer server({http_reply(200, c.body)});
        const Turn turn = chat(Provider::real(server.base_url()));
        if (c.expected) {
            ASSERT_TRUE(turn.error) << c.body;
            EXPECT_EQ(*turn.error, *c.expected);
        } else {
            ASSERT_TRUE(turn.response) << c.body;
            EXPECT_EQ(*turn.response, ChatResponse{});
        }
    }
    // Rate-limited that way (pretty-printed, as some gateways answer), it is retried like a 429.
    const std::string limited = "{\n  \"error\": {\n    \"message\": \"Rate limit exceeded\",\n    \"code\": 429\n  }\n}\n";
    LoopbackServer server({http_reply(200, limited), event_stream("data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n")});
    Provider provider = Provider::real(server.base_url());
    auto clock = std::make_shared<InstantClock>();
    provider.set_clock(clock);
    const Turn turn = chat(provider);
    ASSERT_TRUE(turn.response);
    EXPECT_EQ(turn.response->text, "ok");
    EXPECT_THAT(clock->waits, testing::ElementsAre(1s));
}

TEST(ChatClient, RetriesRateLimitsAfterOneFourAndSixteenSeconds)
{
    const auto limited = [] { return http_reply(429, R"({"error":{"message":"slow down"}})"); };
    LoopbackServer server({limited(), event_stream("data: {\"error\":{\"message\":\"still\",\"code\":429}}\n"),
                           limited(), limited()});
    Provider provider = Provider::real(server.base_url());
    auto clock = std::make_shared<InstantClock>();
    provider.set_clock(clock);
    const Turn turn = chat(provider);
    ASSERT_TRUE(turn.error);
    EXPECT_EQ(*turn.error, (AiErrorInfo{AiErrorKind::RateLimited, "OpenRouter is rate limiting requests. slow down", true, ""}));
    EXPECT_THAT(clock->waits, testing::ElementsAre(1s, 4s, 16s));
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(server.requests()[0], server.requests()[3]);
}

TEST(ChatClient, OtherErrorsAreNotRetried)
{
    LoopbackServer server({http_reply(500, "")});
    Provider provider = Provider::real(server.base_url());
    auto clock = std::make_shared<InstantClock>();
    provider.set_clock(clock);
    EXPECT_TRUE(chat(provider).error);
    EXPECT_TRUE(clock->waits.empty());
}

TEST(ChatClient, StopDuringARateLimitWaitEndsTheTurnWithoutAnotherRequest)
{
    LoopbackServer server({http_reply(429, ""), event_stream("data: [DONE]\n")});
    Provider provider = Provider::real(server.base_url());
    auto clock = std::make_shared<StoppableClock>();
    provider.set_clock(clock);
    StopFlag stop;
    auto waiting = clock->waiting.get_future();
    auto turn = std::async(std::launch::async, [&] { return chat(provider, stop); });
    waiting.wait();
    stop.request_stop();
    const Turn result = turn.get();
    ASSERT_TRUE(result.response);
    EXPECT_EQ(*result.response, ChatResponse{});
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(ChatClient, StopDuringAStalledStreamReturnsThePartialTurnAtOnce)
{
    LoopbackServer server({event_stream("data: {\"choices\":[{\"delta\":{\"content\":\"Partial\"}}]}\n",
                                        /*cut=*/false, /*stall=*/true)});
    const Provider provider = Provider::real(server.base_url());
    StopFlag stop;
    std::promise<void> first_piece;
    auto turn = std::async(std::launch::async, [&] {
        return provider.chat(key, {{"stream", true}}, [&](std::string_view) { first_piece.set_value(); }, stop);
    });
    first_piece.get_future().wait();
    const auto stopped_at = std::chrono::steady_clock::now();
    stop.request_stop();
    const ChatResponse response = turn.get();
    // Without the wake-up the transfer would sit out the client's 60 s poll; a loaded machine still answers in far less.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 10s);
    EXPECT_EQ(response.text, "Partial");
}

TEST(ChatClient, ModelListIsFetchedWithoutAuthorisation)
{
    LoopbackServer server({http_reply(200, R"({"data":[]})"), http_reply(200, "not json"),
                           http_reply(503, R"({"error":{"message":"down"}})")});
    const Provider provider = Provider::real(server.base_url());
    EXPECT_EQ(provider.models(), nlohmann::json::parse(R"({"data":[]})"));
    EXPECT_EQ(server.requests()[0], "GET /api/v1/models HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                        "\r\nUser-Agent: AgendoScoutry/1.0.2\r\nAccept: */*\r\n\r\n");
    try {
        provider.models();
        ADD_FAILURE() << "invalid JSON accepted";
    } catch (const AiError& error) {
        EXPECT_THAT(error.info().message, testing::StartsWith("The model list isn't valid JSON: "));
    }
    try {
        provider.models();
        ADD_FAILURE() << "503 accepted";
    } catch (const AiError& error) {
        EXPECT_EQ(error.info().message, "OpenRouter returned HTTP 503. down");
    }
}

TEST(ChatClient, KeyTestReadsTheKeyEndpoint)
{
    LoopbackServer server({http_reply(200, R"({"data":{"label":"sk-or-...42","usage":1.5,"limit_remaining":8.5,"is_free_tier":true}})"),
                           http_reply(200, R"({"data":{"is_free_tier":"yes"}})")});
    const Provider provider = Provider::real(server.base_url());
    EXPECT_EQ(provider.key_info(key), (KeyInfo{"sk-or-...42", 8.5, 1.5, true}));
    EXPECT_EQ(provider.key_info(key), (KeyInfo{"", std::nullopt, 0.0, false}));
    EXPECT_THAT(server.requests()[0], testing::StartsWith("GET /api/v1/key HTTP/1.1\r\n"));
    EXPECT_THAT(server.requests()[0], testing::HasSubstr("\r\nAuthorization: Bearer sk-or-v1-SECRET-4242\r\n"));
}

TEST(ChatClient, TheKeyAppearsInNoErrorText)
{
    int closed_port = 0;
    {
        LoopbackServer closed({});
        closed_port = closed.port();
    }
    std::vector<std::string> messages;
    for (auto reply : {http_reply(401, ""), http_reply(500, "oops"), event_stream("data: {\"error\":{}}\n"),
                       event_stream("data: {\"cho", true)}) {
        LoopbackServer server({reply});
        messages.push_back(chat(Provider::real(server.base_url())).error.value().message);
    }
    messages.push_back(chat(Provider::real("http://127.0.0.1:" + std::to_string(closed_port))).error.value().message);
    for (const std::string& message : messages) EXPECT_THAT(message, testing::Not(testing::HasSubstr("SECRET"))) << message;
}
