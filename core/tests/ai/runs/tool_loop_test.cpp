// The tool loop against scripted turns: the call limit, stops, arguments
// that aren't JSON, attachment contents, failures, and the mock service.
#include "ai/runs/mock_run.h"
#include "ai/runs/tool_loop.h"
#include "ai/service/ai_error.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

using namespace agendo;
using namespace agendo::ai;

namespace {

// A turn that has calls but no text. The ids start again at call_0 in each turn, and all its calls
// share the same arguments.
ChatResponse turn_with_calls(std::size_t count, std::string arguments = "{}")
{
    ChatResponse turn;
    for (std::size_t i = 0; i < count; ++i)
        turn.tool_calls.push_back({fmt::format("call_{}", i), "read_file", arguments});
    return turn;
}

// A conversation held in memory, its service answering from a queue of turns.
struct FakeSession {
    // Taken from the front, one for each request. A request that finds the queue empty fails with
    // an AiError, so a loop that asks too often shows up as an error.
    std::deque<ChatResponse> turns;
    std::function<void()> while_sending;  // runs during a request, e.g. to stop
    // By default a tool answers with the id of its call, which lets a test read from the results
    // which calls ran and in what order. The second member of ToolOutput holds attachment parts.
    std::function<ToolOutput(const ToolCall&, const nlohmann::json&)> tool = [](const ToolCall& call,
                                                                                const nlohmann::json&) {
        return ToolOutput{"ran " + call.id, {}};
    };
    nlohmann::json history = nlohmann::json::array();
    std::vector<TranscriptEntry> transcript;
    std::vector<AssistantEvent> events;
    // Gets one entry for each tool actually run, so its size is the number of runs; calls that are
    // refused or stopped leave nothing here.
    std::vector<nlohmann::json> tool_arguments;
    // Adds up over the whole session, and record_turn returns it for the loop's Cost event.
    double total = 0;
    std::size_t requests = 0;
    StopFlag stop;

    // Can be called again on the same session: history, events and totals carry on from the run
    // before. The callbacks capture `this` and are used during the call.
    std::optional<AiErrorInfo> run()
    {
        return tool_loop({
            .send_turn =
                [this](const TextCallback& on_text) {
                    // Counted before while_sending runs, so that callback can tell by the number
                    // which request it is in.
                    ++requests;
                    // Runs before a turn is taken, so if it throws, the queue is left as it was.
                    // If it only stops the run, the turn is still returned.
                    if (while_sending) while_sending();
                    if (turns.empty()) throw AiError(ai_error(AiErrorKind::Other, "no turn scripted"));
                    ChatResponse turn = turns.front();
                    turns.pop_front();
                    // A turn of nothing but tool calls sends no text event.
                    if (!turn.text.empty()) on_text(turn.text);
                    return turn;
                },
            .record_turn =
                [this](nlohmann::json message, double cost) {
                    history.push_back(std::move(message));
                    transcript.push_back({"break", ""});
                    // Returns the new running total, not the cost of this turn.
                    return total += cost;
                },
            .append = [this](nlohmann::json message) { history.push_back(std::move(message)); },
            .summary = [](const std::string& name, const nlohmann::json& arguments) { return name + " " + arguments.dump(); },
            .run_tool =
                [this](const ToolCall& call, const nlohmann::json& arguments) {
                    // Noted before the tool runs, so a tool that stops the session still counts as
                    // run.
                    tool_arguments.push_back(arguments);
                    return tool(call, arguments);
                },
            .emit = [this](AssistantEvent event) { events.push_back(std::move(event)); },
            .stop = stop,
        });
    }

    // The texts of the tool messages in the order in which they were stored, including those for
    // calls that never ran.
    std::vector<std::string> tool_results() const
    {
        std::vector<std::string> results;
        for (const nlohmann::json& message : history)
            if (message["role"] == "tool") results.push_back(message["content"]);
        return results;
    }
    // Counts the events that hold one given kind, whatever their contents.
    template <typename Event>
    std::size_t count() const
    {
        return std::count_if(events.begin(), events.end(),
                             [](const AssistantEvent& e) { return std::holds_alternative<Event>(e.value); });
    }
};

const std::string limit_notice = "Stopped after 40 tool calls, the limit for one run.";

}  // namespace

TEST(ToolLoop, AnAnswerWithoutToolsEndsAfterOneRequest)
{
    FakeSession session;
    // The members are text, tool calls and cost. Having no calls is what ends the loop.
    session.turns = {{"Hello there", {}, 0.5}};
    EXPECT_EQ(session.run(), std::nullopt);
    EXPECT_EQ(session.requests, 1u);
    EXPECT_EQ(session.history.dump(), R"([{"content":"Hello there","role":"assistant"}])");
    // The entry comes from record_turn; the loop passes the answer's text on as an event and adds
    // nothing to the transcript itself.
    EXPECT_EQ(session.transcript, (std::vector<TranscriptEntry>{{"break", ""}}));
    EXPECT_EQ(session.events, (std::vector<AssistantEvent>{{AssistantEvent::TextDelta{"Hello there"}},
                                                           {AssistantEvent::Cost{0.5}}}));
}

TEST(ToolLoop, EmptyTextWithToolCallsIsStoredAsNull)
{
    FakeSession session;
    session.turns = {turn_with_calls(1, R"({"path":"a.md"})"), {"Done.", {}, 0}};
    EXPECT_EQ(session.run(), std::nullopt);
    // The arguments are stored as the string the model sent, escaped inside the JSON, and not as a
    // parsed object.
    EXPECT_EQ(session.history[0].dump(),
              R"({"content":null,"role":"assistant","tool_calls":[{"function":{"arguments":"{\"path\":\"a.md\"}","name":"read_file"},"id":"call_0","type":"function"}]})");
    EXPECT_EQ(session.history[1].dump(), R"({"content":"ran call_0","role":"tool","tool_call_id":"call_0"})");
    // A Cost event follows every turn, also one that cost nothing.
    EXPECT_EQ(session.count<AssistantEvent::Cost>(), 2u);
}

TEST(ToolLoop, TheCallLimitEndsTheRun)
{
    struct Case {
        std::vector<std::size_t> calls_per_turn;
        std::size_t requests;
        std::size_t not_run;
    };
    // 45 calls in one turn run 40 and refuse 5. For 30 and then 15, the second turn has room for
    // 10, so again 5 are refused. Reaching exactly 40, as {40} and {39, 1} do, ends the run too,
    // with nothing refused.
    for (const Case& c : std::vector<Case>{{{45}, 1, 5}, {{40}, 1, 0}, {{39, 1}, 2, 0}, {{30, 15}, 2, 5}}) {
        FakeSession session;
        for (std::size_t n : c.calls_per_turn) session.turns.push_back(turn_with_calls(n));
        // Must stay in the queue: the count of requests shows that the loop doesn't go back to the
        // model after the limit.
        session.turns.push_back({"never asked", {}, 0});
        EXPECT_EQ(session.run(), std::nullopt);
        EXPECT_EQ(session.requests, c.requests) << c.calls_per_turn.front();
        EXPECT_EQ(session.tool_arguments.size(), 40u);
        EXPECT_EQ(session.count<AssistantEvent::ToolActivity>(), 40u);
        const auto results = session.tool_results();
        // Calls over the limit still get a result, so no call in the history is left without an
        // answer.
        EXPECT_EQ(std::count(results.begin(), results.end(), "Not run: this run reached its limit of 40 tool calls."),
                  static_cast<long>(c.not_run));
        // The notice is the last event, even when no call had to be refused.
        EXPECT_EQ(session.events.back(), AssistantEvent{AssistantEvent::Notice{limit_notice}});
    }
}

TEST(ToolLoop, EachCallOfTheLoopHasItsOwnLimit)
{
    FakeSession session;
    for (int item = 0; item < 3; ++item) {
        // Each run takes one turn, uses up its 40 calls and ends, so three runs on one session
        // make 120. A count kept for the session would stop at 40.
        session.turns.push_back(turn_with_calls(40));
        EXPECT_EQ(session.run(), std::nullopt);
    }
    EXPECT_EQ(session.tool_arguments.size(), 120u);
}

TEST(ToolLoop, ArgumentsThatArentJson)
{
    FakeSession session;
    ChatResponse turn;
    // "null" is valid JSON, with or without spaces around it; "{not json" isn't.
    turn.tool_calls = {{"a", "read_file", "null"}, {"b", "read_file", "{not json"}, {"c", "read_file", " null "}};
    session.turns = {turn, {"ok", {}, 0}};
    EXPECT_EQ(session.run(), std::nullopt);
    EXPECT_EQ(session.tool_results(),
              (std::vector<std::string>{"ran a", "Error: the arguments aren't valid JSON.", "ran c"}));
    // Two nulls for a and c. Call b never reaches the tool: the parse error becomes its result,
    // and the model gets another turn.
    EXPECT_EQ(session.tool_arguments, (std::vector<nlohmann::json>{nullptr, nullptr}));
    // The call that couldn't be parsed is shown as activity too, so there are three events for two
    // runs.
    EXPECT_EQ(session.count<AssistantEvent::ToolActivity>(), 3u);
}

TEST(ToolLoop, AttachmentContentsFollowTheTurnsResults)
{
    FakeSession session;
    // Each call returns a text and one image part, with the id in its URL so that the order can be
    // checked.
    session.tool = [](const ToolCall& call, const nlohmann::json&) {
        return ToolOutput{"read " + call.id, {{{"type", "image_url"}, {"image_url", {{"url", "data:" + call.id}}}}}};
    };
    session.turns = {turn_with_calls(2), {"seen", {}, 0}};
    EXPECT_EQ(session.run(), std::nullopt);
    // The assistant's turn, two tool results, one user message with the attachments, and the final
    // answer.
    ASSERT_EQ(session.history.size(), 5u);
    // The parts of both calls are gathered in one user message after the last result, in call
    // order. Placed earlier, it would separate the results from the turn they answer.
    EXPECT_EQ(session.history[3].dump(),
              R"({"content":[{"text":"Content of the attachments read above:","type":"text"},)"
              R"({"image_url":{"url":"data:call_0"},"type":"image_url"},{"image_url":{"url":"data:call_1"},"type":"image_url"}],"role":"user"})");
}

TEST(ToolLoop, AStopAnswersEveryPendingCall)
{
    // Stopped during the request: the turn is recorded, its calls answered, no tool runs.
    FakeSession during_request;
    during_request.turns = {turn_with_calls(2)};
    // The stop comes while the request is under way, and the request still returns its turn.
    during_request.while_sending = [&] { during_request.stop.request_stop(); };
    EXPECT_EQ(during_request.run(), std::nullopt);
    EXPECT_EQ(during_request.tool_results(), (std::vector<std::string>{"Stopped by the user.", "Stopped by the user."}));
    EXPECT_TRUE(during_request.tool_arguments.empty());

    // Stopped by the first tool (an unanswered question): the calls after it aren't run.
    FakeSession during_tool;
    during_tool.turns = {turn_with_calls(3)};
    during_tool.tool = [&](const ToolCall&, const nlohmann::json&) {
        during_tool.stop.request_stop();
        return ToolOutput{"The user stopped the run without answering.", {}};
    };
    EXPECT_EQ(during_tool.run(), std::nullopt);
    // The tool that asked for the stop keeps its own result; the two after it get the standard
    // text.
    EXPECT_EQ(during_tool.tool_results(),
              (std::vector<std::string>{"The user stopped the run without answering.", "Stopped by the user.",
                                        "Stopped by the user."}));
    // The results are stored but not sent: a stopped run makes no further request.
    EXPECT_EQ(during_tool.requests, 1u);

    // Stopped before the loop: no request at all.
    FakeSession before;
    before.stop.request_stop();
    // A stop is a normal end, so there is no error. Had the loop made a request, the empty queue
    // would have returned one.
    EXPECT_EQ(before.run(), std::nullopt);
    EXPECT_EQ(before.requests, 0u);
}

TEST(ToolLoop, AFailedRequestEndsTheLoopWithTheContextHint)
{
    FakeSession session;
    session.turns = {turn_with_calls(1)};
    session.while_sending = [&] {
        // The first request succeeds and its tool runs; the failure comes when the result is sent
        // back.
        if (session.requests == 2)
            throw AiError(ai_error(AiErrorKind::Other, "This exceeds the Maximum Context of 8 tokens."));
    };
    const std::optional<AiErrorInfo> error = session.run();
    // Ends the test here if there is no error, since the next line reads through the optional.
    ASSERT_TRUE(error);
    // "Maximum Context" is recognised despite its capitals, and the loop adds the hint before
    // returning the error.
    EXPECT_EQ(error->message, "This exceeds the Maximum Context of 8 tokens. This conversation is longer than the "
                              "model's context window; start a New Chat if requests keep failing.");
    EXPECT_EQ(session.history.size(), 2u);  // the first turn and its result stay
}

TEST(ToolLoop, RunsAgainstTheMockService)
{
    // Two scripted answers: the first asks for a tool, the second ends the run. The script gives
    // no id for the call.
    test::MockRun mock{Provider::mock(parse_mock_script(R"({"responses":[
        {"text":"Let me look.","cost":0.25,"tool_calls":[{"name":"read_file","arguments":{"path":"a.md"}}]},
        {"text":"All done.","cost":0.5}]})"))};
    mock.tools = nlohmann::json::array({{{"type", "function"}, {"function", {{"name", "read_file"}}}}});
    mock.history.push_back({{"role", "user"}, {"content", "Check a.md"}});
    // Puts the path and the id into the result, which shows that both the parsed arguments and the
    // mock's own id arrive.
    mock.tool = [](const ToolCall& call, const nlohmann::json& arguments) {
        return ToolOutput{"contents of " + arguments["path"].get<std::string>() + " for " + call.id, {}};
    };

    EXPECT_EQ(mock.run(), std::nullopt);
    const std::vector<std::string> requests = mock.provider.recorded_requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request carries the tool's result. The id is made by the mock from the call's
    // position and the tool's name.
    EXPECT_THAT(requests[1], testing::HasSubstr(
                                 R"({"content":"contents of a.md for call_0_read_file","role":"tool","tool_call_id":"call_0_read_file"})"));
    EXPECT_EQ(mock.history.back().dump(), R"({"content":"All done.","role":"assistant"})");
    // The running total, 0.25 + 0.5, and not the second turn's cost alone.
    EXPECT_EQ(mock.events.back(), AssistantEvent{AssistantEvent::Cost{0.75}});
    EXPECT_THAT(mock.events, testing::Contains(AssistantEvent{AssistantEvent::ToolActivity{"Running read_file"}}));
}
