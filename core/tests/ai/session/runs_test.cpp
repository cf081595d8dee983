// Whole runs against the scripted service, each action's events checked in
// full order: chat, the quick actions, Check Folder, retry, the call limit,
// questions, stop, proposals with their review, the model choice and its
// cache, web access, and switching the model of an open conversation.
#include "ai/session/assistant.h"

#include "fixtures.h"
#include "selftest/fixture_models.h"
#include "settings/settings.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace agendo;
using namespace agendo::ai;
using namespace std::chrono_literals;

namespace {

using Lines = std::vector<std::string>;

// The line describe() makes when the "auto" setting picks from the fixture catalogue. Tests
// compare it literally, name and price included, so a change to the fixture models may need a
// change here too.
const std::string auto_label = "ModelSelected Auto · openai/gpt-6.1-sol · $4.50 / M tokens (blended)";
// Both items are open features with status "planned" and one unticked box. They differ in
// `approved`, which decides whether Check Progress and Check Folder take them.
const std::string approved_path = ".plans/features/login.md";
const std::string unapproved_path = ".plans/features/export.md";

// The title goes in twice, as front matter and as heading. "Intro." comes once, and the edit_file
// calls below rely on that: the tool refuses an `old` text that it finds more than once.
std::string item_text(std::string_view id, std::string_view title, bool approved)
{
    return fmt::format("---\nid: {}\ntype: feature\ntitle: {}\nstatus: planned\napproved: {}\n---\n# {}\n\nIntro.\n\n"
                       "- [ ] first box\n",
                       id, title, approved ? "yes" : "no", title);
}

MockToolCall call(std::string name, nlohmann::json arguments) { return {std::move(name), std::move(arguments)}; }

// The last member is the HTTP status, and leaving it empty makes the reply succeed. Tests that
// need a failure write the braces themselves, as in {"", {}, 0, 500}.
MockResponse says(std::string text, std::vector<MockToolCall> calls = {}, double cost = 0)
{
    return {std::move(text), std::move(calls), cost, std::nullopt};
}

// One line per event; a reply's streamed pieces joined into one line.
void describe(Lines& lines, const AssistantEvent& event)
{
    // The last branch names no type: it takes whatever the others leave and reads `stopped`. A new
    // event type without that member therefore fails to compile here instead of slipping through
    // as "Finished".
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, AssistantEvent::Started>) lines.push_back("Started " + e.action);
            else if constexpr (std::is_same_v<E, AssistantEvent::ModelSelected>) lines.push_back("ModelSelected " + e.header.label);
            else if constexpr (std::is_same_v<E, AssistantEvent::ModelCleared>) lines.push_back("ModelCleared " + e.label);
            else if constexpr (std::is_same_v<E, AssistantEvent::Notice>) lines.push_back("Notice " + e.text);
            else if constexpr (std::is_same_v<E, AssistantEvent::TextDelta>) {
                // Where the stream cuts a reply must not matter to the tests, so a piece is added
                // to the previous line if that is text as well: "Hel" and "lo" give "Text Hello".
                // Any other event in between starts a new line; in these runs the Cost line keeps
                // two replies apart.
                if (!lines.empty() && lines.back().starts_with("Text ")) lines.back() += e.text;
                else lines.push_back("Text " + e.text);
            } else if constexpr (std::is_same_v<E, AssistantEvent::ToolActivity>) lines.push_back("Tool " + e.summary);
            else if constexpr (std::is_same_v<E, AssistantEvent::Questions>) lines.push_back(fmt::format("Questions {}", e.questions.size()));
            else if constexpr (std::is_same_v<E, AssistantEvent::Cost>) lines.push_back(fmt::format("Cost {}", e.total_usd));
            else if constexpr (std::is_same_v<E, AssistantEvent::ReviewReady>) {
                // Each path brings its own leading space, so two files read "Review a.md b.md" and
                // a review without files would read just "Review".
                std::string paths;
                for (const FileReview& file : e.review.files) paths += " " + file.path;
                lines.push_back("Review" + paths);
            } else if constexpr (std::is_same_v<E, AssistantEvent::Error>) lines.push_back("Error " + e.error.message);
            else lines.push_back(e.stopped ? "Finished stopped" : "Finished");
        },
        event.value);
}

// Gives each test its own repo, config folder and event queue. The provider and the assistant stay
// empty until start_with(), so a test must call that before it uses either. Members are destroyed
// in reverse order: the assistant goes first, while the folders, the environment and the queue it
// works with still exist.
class Runs : public testing::Test {
protected:
    void SetUp() override
    {
        repo.put(".git/HEAD", "");
        repo.put("spec.md", "# Product\n\nWhat it is.\n");
        repo.put(".plans/features/.agendo.toml", "kind = \"features\"\n");
        repo.put(approved_path, item_text("FEAT-brave-otter-7K2M", "Login", true));
        repo.put(unapproved_path, item_text("FEAT-quiet-heron-3QX9", "Export", false));
    }

    // A `given` provider replaces the script completely, and `responses` then has no effect. A
    // second call in one test swaps provider and assistant but keeps repo, config folder and
    // queue, so the new assistant finds the settings and the cached model choice of the old one.
    void start_with(std::vector<MockResponse> responses, std::optional<Provider> given = std::nullopt)
    {
        MockScript script;
        script.models = selftest::fixture_models();
        script.responses = std::move(responses);
        // The provider is kept as a member because the tests later ask it for the recorded
        // requests and the number of catalogue fetches.
        provider = given.value_or(Provider::mock(std::move(script)));
        // The listener writes to the one queue that `receiver` reads, so events of a replaced
        // assistant and of its successor arrive in the same place. Read the first run to its end
        // before calling start_with() again.
        assistant = Assistant::with_provider(repo.path().string(), *provider, std::make_shared<ChannelListener>(queue));
    }

    // The events up to and including the first line that starts with `last`.
    Lines events_until(std::string_view last)
    {
        // Returns as soon as the line appears and leaves later events in the queue for the next
        // call. This is how a test can act in the middle of a run, for example at "Questions".
        Lines lines;
        while (true) {
            // The 10 seconds count anew for each event, not for the whole run. On a timeout the
            // lines so far are returned, so the caller's comparison also shows how far the run
            // got.
            std::optional<AssistantEvent> event = receiver.next(10s);
            if (!event) {
                ADD_FAILURE() << "no event \"" << last << "\" within 10 s";
                return lines;
            }
            describe(lines, *event);
            // back() is valid here because describe() adds a line for each event or extends the
            // last one. With "Text" as the target, the first streamed piece already ends the wait.
            if (lines.back().starts_with(last)) return lines;
        }
    }
    // The match is by prefix, so a stopped run ("Finished stopped") ends the wait as well.
    Lines run_events() { return events_until("Finished"); }

    // The content of the last user message of the nth request (from 0).
    std::string last_user_message(std::size_t nth)
    {
        // at() throws when fewer requests were sent, which fails the test instead of reading past
        // the end.
        const nlohmann::json body = nlohmann::json::parse(provider->recorded_requests().at(nth));
        // Searched from the back, because tool results and replies may follow the user's message.
        // The content must be a plain string; get() throws on a list of parts.
        for (auto it = body["messages"].rbegin(); it != body["messages"].rend(); ++it)
            if ((*it)["role"] == "user") return (*it)["content"].get<std::string>();
        return "";
    }
    nlohmann::json history()
    {
        // The messages are shared with the running session, hence the lock. The return value is
        // copied before the lock is released, so the test can inspect it at leisure.
        std::lock_guard lock(assistant->session().state_mutex);
        return assistant->session().state.messages;
    }

    // With the keyring off and the variable below unset, no API key of the machine running the
    // tests gets in. WithoutAKeyTheRunEndsBeforeChoosingAModel depends on both.
    test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    test::ScopedEnv no_key{"OPENROUTER_API_KEY", std::nullopt};
    // This date goes into the system message. It is independent of the clock below, which times
    // the cached model choice, so the two need not agree.
    test::ScopedEnv today{"AGENDO_TODAY", "2026-03-07"};
    // Seconds since 1970: 08:00 UTC on 15 January 2027. The stale cache notice shows this day.
    test::ScopedEnv clock{"AGENDO_SCOUTRY_NOW", "1800000000"};
    test::TempFolder config;
    // Must come after `config`, whose path it reads while the members are initialised. The same
    // goes for `receiver` and `queue`.
    test::ScopedEnv config_dir{"AGENDO_SCOUTRY_CONFIG_DIR", config.path().string()};
    test::TempFolder repo;
    std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
    EventReceiver receiver{queue};
    std::optional<Provider> provider;
    std::shared_ptr<Assistant> assistant;
};

// The first run chooses a model and reports it. The second has no ModelSelected line, because the
// choice belongs to the conversation and is kept.
TEST_F(Runs, ChatChoosesTheModelOnceAndSendsTheConversation)
{
    start_with({says("Hello there", {}, 0.5), says("Again", {}, 0.25)});
    assistant->send("Hi");
    EXPECT_EQ(run_events(), (Lines{"Started chat", auto_label, "Text Hello there", "Cost 0.5", "Finished"}));
    assistant->send("More");
    // The Cost line carries the total of the conversation, not the price of one reply: 0.5 + 0.25
    // = 0.75.
    EXPECT_EQ(run_events(), (Lines{"Started chat", "Text Again", "Cost 0.75", "Finished"}));

    const nlohmann::json body = nlohmann::json::parse(provider->recorded_requests().at(1));
    EXPECT_EQ(body["model"], "openai/gpt-6.1-sol");
    EXPECT_TRUE(body["stream"]);
    // The same number that ToolSummary checks for tools::definitions(); a new tool changes both
    // tests.
    EXPECT_EQ(body["tools"].size(), 8u);
    EXPECT_EQ(body["plugins"], nlohmann::json::parse(R"([{"id":"web"}])"));
    const nlohmann::json& messages = body["messages"];
    // The system message, "Hi", the first reply and "More". The second request repeats the whole
    // conversation, since the service gets the history with each request.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0]["role"], "system");
    EXPECT_NE(messages[0]["content"].get<std::string>().find("Today's date is 2026-03-07."), std::string::npos);
    EXPECT_NE(messages[0]["content"].get<std::string>().find("# spec.md (the spec)"), std::string::npos);
    EXPECT_EQ(messages[1], nlohmann::json::parse(R"({"role":"user","content":"Hi"})"));
    EXPECT_EQ(messages[3], nlohmann::json::parse(R"({"role":"user","content":"More"})"));
    // Each run closes with a "break" entry. It is part of the transcript but not of the messages
    // sent, as the four messages above show.
    EXPECT_EQ(assistant->transcript(), (std::vector<TranscriptEntry>{{"user", "Hi"},
                                                                     {"assistant", "Hello there"},
                                                                     {"break", ""},
                                                                     {"user", "More"},
                                                                     {"assistant", "Again"},
                                                                     {"break", ""}}));
    EXPECT_EQ(assistant->model_header()->model_id, "openai/gpt-6.1-sol");
}

// Four runs with the contexts approved, approved, unapproved, approved. The item's text is
// expected in requests 0, 2 and 3: what counts is a change from the previous message, so going
// back to an earlier item sends its text again.
TEST_F(Runs, TheItemsTextGoesOnceForEachChangeOfContext)
{
    start_with({says("a"), says("b"), says("c"), says("d")});
    for (const std::string& context : {approved_path, approved_path, unapproved_path, approved_path}) {
        assistant->set_context(context);
        assistant->send("Look");
        // Reads this run to its end before the context changes, so that the nth request belongs to
        // the nth context.
        run_events();
    }
    // The fence has four backticks, so a code block with three inside the item doesn't close it.
    const std::string block = "The current item is `" + approved_path + "`. Its text:\n\n````markdown\n";
    EXPECT_TRUE(last_user_message(0).starts_with(block));
    EXPECT_TRUE(last_user_message(0).ends_with("\n````\n\nLook"));
    EXPECT_EQ(last_user_message(1), "Look");
    EXPECT_TRUE(last_user_message(2).starts_with("The current item is `" + unapproved_path + "`"));
    EXPECT_TRUE(last_user_message(3).starts_with(block));
}

TEST_F(Runs, QuickActionsSendTheirRequests)
{
    // An action has two texts: `user_line` is the short one the transcript shows, `request_part` a
    // piece of the longer one the model gets.
    struct Case {
        std::function<void(Assistant&)> act;
        std::optional<std::string> context;
        std::string action;
        std::string user_line;
        std::string request_part;
    };
    // Complete with AI appears twice because its request depends on the context: an item is to be
    // made ready for machine execution, while the spec gets a list of sections to fill.
    const std::vector<Case> cases = {
        {[](Assistant& a) { a.complete_with_ai(); }, unapproved_path, "complete", "Complete with AI",
         "Complete with AI: make `" + unapproved_path + "` ready for machine execution."},
        {[](Assistant& a) { a.complete_with_ai(); }, "spec.md", "complete", "Complete with AI",
         "(Purpose, Users, Requirements, Architecture, Milestones)"},
        {[](Assistant& a) { a.expand_spec(); }, "spec.md", "expand",
         "Expand this spec. Ask any questions in an interactive manner to clarify.",
         "Expand this spec. Ask any questions in an interactive manner to clarify.\n\nThe file is `spec.md`."},
        {[](Assistant& a) { a.check_progress(); }, approved_path, "check-progress", "Check Progress",
         "Check Progress for `" + approved_path + "`: compare each checklist box with the code."},
    };
    // An instruction of blanks counts as none. The expand case above therefore still expects the
    // built-in sentence, both in the transcript and in the request.
    AiSettings blank_instruction;
    blank_instruction.expand_instruction = "  ";
    settings::save_ai_settings(blank_instruction);

    start_with({says("ok"), says("ok"), says("ok"), says("ok")});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].action + " on " + cases[i].context.value_or("nothing"));
        // A fresh conversation makes each case stand alone: the model is reported again, and
        // front() of the transcript is this case's own line. The script and the recorded requests
        // run on, so request i still belongs to case i.
        assistant->new_conversation();
        assistant->set_context(cases[i].context);
        cases[i].act(*assistant);
        EXPECT_EQ(run_events(), (Lines{"Started " + cases[i].action, auto_label, "Text ok", "Cost 0", "Finished"}));
        // A search rather than a comparison, because the text of the current item may precede the
        // request.
        EXPECT_NE(last_user_message(i).find(cases[i].request_part), std::string::npos) << last_user_message(i);
        EXPECT_EQ(assistant->transcript().front(), (TranscriptEntry{"user", cases[i].user_line}));
    }
}

TEST_F(Runs, ActionsThatCantRunEndWithTheirError)
{
    // This item has no `id`, so the refusal has to name it by its title. The case before it shows
    // the normal form with the id.
    repo.put(".plans/features/untitled.md", "---\ntype: feature\ntitle: Untitled\napproved: no\n---\n# Untitled\n");
    struct Case {
        std::function<void(Assistant&)> act;
        std::optional<std::string> context;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {[](Assistant& a) { a.check_progress(); }, std::nullopt, "Error Select an item to check its progress."},
        {[](Assistant& a) { a.check_progress(); }, "spec.md", "Error Select an item to check its progress."},
        {[](Assistant& a) { a.check_progress(); }, unapproved_path,
         "Error FEAT-quiet-heron-3QX9 isn't approved for implementation, so its progress can't be checked. Approve "
         "it first (Item › Approve for Implementation)."},
        {[](Assistant& a) { a.check_progress(); }, ".plans/features/untitled.md",
         "Error Untitled isn't approved for implementation, so its progress can't be checked. Approve it first "
         "(Item › Approve for Implementation)."},
        {[](Assistant& a) { a.complete_with_ai(); }, std::nullopt, "Error Select an item or a spec to complete with AI."},
        {[](Assistant& a) { a.expand_spec(); }, std::nullopt, "Error Select an item or a spec to expand."},
    };
    start_with({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        assistant->set_context(c.context);
        c.act(*assistant);
        const Lines events = run_events();
        // Started, the error, Finished. A ModelSelected line would make it four, so the size also
        // shows that the check comes before the model choice. ASSERT is needed because the lines
        // below index into the list.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1], c.expected);
        EXPECT_EQ(events[2], "Finished");
    }
    // The script is empty, and these two counts show that neither a reply nor the catalogue was
    // asked for.
    EXPECT_TRUE(provider->recorded_requests().empty());
    EXPECT_EQ(provider->models_fetches(), 0u);
}

TEST_F(Runs, WithoutAKeyTheRunEndsBeforeChoosingAModel)
{
    // A real provider, since the check for a key is what is tested. The URL points to this
    // machine, so even a request sent by mistake would not reach the service.
    start_with({}, Provider::real("http://127.0.0.1:9"));
    assistant->send("Hi");
    EXPECT_EQ(run_events(),
              (Lines{"Started chat",
                     "Error The assistant needs an OpenRouter API key. Create one at "
                     "https://openrouter.ai/settings/keys and paste it in Settings › AI. Everything except the AI "
                     "works without a key.",
                     "Finished"}));
    // The error comes before the choice, so no header is left behind for a model that was never
    // used.
    EXPECT_EQ(assistant->model_header(), std::nullopt);
}

// Four items lie in the folder and two are checked: export.md is not approved and done.md is no
// longer open. Each checked item gets its own loop of requests, but the run has one review at its
// end that gathers the proposals.
TEST_F(Runs, CheckFolderRunsOneLoopPerOpenApprovedItem)
{
    repo.put(".plans/features/search.md", item_text("FEAT-green-lynx-8PL4", "Search", true));
    repo.put(".plans/features/done.md",
             "---\nid: FEAT-old-owl-2AB3\ntype: feature\ntitle: Done\nstatus: done\napproved: yes\n---\n# Done\n");
    // The first item uses two replies, the tool call and the closing text, and the second item
    // uses one. That makes the three requests counted below.
    start_with({says("", {call("edit_file", {{"path", approved_path}, {"old", "Intro."}, {"new", "Better intro."}})}),
                says("first"), says("second")});
    assistant->check_folder(".plans/features");
    // Within a reply the order is text, cost, then tools: the cost is reported when the reply is
    // complete, and its calls run after that. The first reply has no text and so gives no Text
    // line.
    EXPECT_EQ(run_events(), (Lines{"Started check-folder",
                                   auto_label,
                                   "Notice Checking FEAT-brave-otter-7K2M (1 of 2)",
                                   "Cost 0",
                                   "Tool Proposed a change to " + approved_path,
                                   "Text first",
                                   "Cost 0",
                                   "Notice Checking FEAT-green-lynx-8PL4 (2 of 2)",
                                   "Text second",
                                   "Cost 0",
                                   "Review " + approved_path,
                                   "Finished"}));
    EXPECT_EQ(provider->recorded_requests().size(), 3u);
    // Request 2 is the only one of the second item. ends_with leaves room for whatever precedes
    // the instruction.
    EXPECT_TRUE(last_user_message(2).ends_with("Check Progress for `.plans/features/search.md`: compare each "
                                               "checklist box with the code. Check only the boxes that are fully "
                                               "implemented (read the code to confirm; don't guess). Then update "
                                               "`status`, `updated` and the `## Implementation log` exactly as "
                                               "AGENTS.md says. Propose the changes with edit_file and finish with "
                                               "a short summary of what is done and what is missing."));
    EXPECT_EQ(assistant->transcript().front(), (TranscriptEntry{"user", "Check Folder .plans/features"}));

    // The first run left a review open; it is dropped before the next run starts.
    assistant->discard_review();
    assistant->check_folder(".plans/bugs");
    const Lines events = run_events();
    EXPECT_EQ(events.back(), "Finished");
    EXPECT_EQ(events.at(1).substr(0, 6), "Error ") << "a folder that isn't there";
}

TEST_F(Runs, CheckFolderWithNothingToCheckSendsNothing)
{
    // What remains is the unapproved item, so the folder exists but has nothing to check. Unlike
    // the missing folder above, this gives a notice and not an error. The model is already chosen
    // by then, yet no request follows.
    std::filesystem::remove(repo.path() / approved_path);
    start_with({});
    assistant->check_folder(".plans/features");
    EXPECT_EQ(run_events(), (Lines{"Started check-folder", auto_label,
                                   "Notice .plans/features has no open, approved items to check.", "Finished"}));
    EXPECT_TRUE(provider->recorded_requests().empty());
}

TEST_F(Runs, RetrySendsTheHistoryAgainOnlyWhenItAwaitsAnAnswer)
{
    // The first reply fails with status 500, the second succeeds. The early retry must not use up
    // either of them.
    start_with({{"", {}, 0, 500}, says("Back again")});
    // The history is still empty here. The model is chosen all the same, so the later runs show no
    // ModelSelected line.
    assistant->retry();
    EXPECT_EQ(run_events(), (Lines{"Started retry", auto_label, "Notice There is nothing to retry.", "Finished"}));
    assistant->send("Hi");
    EXPECT_EQ(run_events(), (Lines{"Started chat", "Error OpenRouter returned HTTP 500. mock error", "Finished"}));
    // The failed request left "Hi" at the end of the history without an answer, so it can be sent
    // again as it is. The user's message is not added a second time.
    assistant->retry();
    EXPECT_EQ(run_events(), (Lines{"Started retry", "Text Back again", "Cost 0", "Finished"}));
    ASSERT_EQ(provider->recorded_requests().size(), 2u);
    EXPECT_EQ(last_user_message(1), "Hi");
    // Now the history ends with the model's reply and there is nothing to answer.
    assistant->retry();
    EXPECT_EQ(run_events(), (Lines{"Started retry", "Notice There is nothing to retry.", "Finished"}));
}

TEST_F(Runs, FortyFiveToolCallsStopAtTheLimit)
{
    // One reply with 45 calls. The limit counts calls, not requests, so it takes effect in the
    // middle of the reply.
    std::vector<MockToolCall> calls(45, call("read_file", {{"path", "spec.md"}}));
    start_with({says("Reading.", std::move(calls))});
    assistant->send("Read it all");
    Lines expected = {"Started chat", auto_label, "Text Reading.", "Cost 0"};
    // The five calls beyond the limit leave no Tool line, since they are not run.
    expected.insert(expected.end(), 40, "Tool Read spec.md");
    expected.push_back("Notice Stopped after 40 tool calls, the limit for one run.");
    expected.push_back("Finished");
    EXPECT_EQ(run_events(), expected);
    EXPECT_EQ(provider->recorded_requests().size(), 1u);
    const nlohmann::json messages = history();
    // The user's message, the reply, then one result per call. Calls that were not run get a
    // result too, because a chat history with unanswered tool calls is refused by services of this
    // kind.
    ASSERT_EQ(messages.size(), 2u + 45u);
    EXPECT_NE(messages[2]["content"].get<std::string>().find("What it is."), std::string::npos);
    EXPECT_EQ(messages.back()["content"], "Not run: this run reached its limit of 40 tool calls.");
    // Results start at index 2, so 41 holds the 40th call, the last one run, and 42 the first one
    // refused.
    EXPECT_EQ(messages[41]["content"], messages[2]["content"]);
    EXPECT_EQ(messages[42]["content"], "Not run: this run reached its limit of 40 tool calls.");
}

// In nlohmann's brace syntax a list whose elements are all pairs starting with a string becomes an
// object, and any other list an array. {"me", "you"} holds plain strings and so stays an array of
// options.
const nlohmann::json three_questions = {
    {"questions",
     {{{"question", "Who?"}, {"options", {"me", "you"}}},
      {{"question", "When?"}, {"options", {"now", "later"}}},
      {{"question", "Where?"}, {"options", {"here", "there"}}}}}};

TEST_F(Runs, QuestionsAreAnsweredThroughTheSession)
{
    start_with({says("", {call("ask_user", three_questions)}), says("Thanks")});
    assistant->send("Plan it");
    EXPECT_EQ(events_until("Questions"), (Lines{"Started chat", auto_label, "Cost 0", "Tool Asked 3 questions", "Questions 3"}));
    // The 1 names the first set of questions this assistant asked. The third answer is left out on
    // purpose: the model gets an empty string for it, and the transcript skips the question.
    assistant->answer(1, {"me", "now"});
    EXPECT_EQ(run_events(), (Lines{"Text Thanks", "Cost 0", "Finished"}));

    // The keys come out in alphabetical order because nlohmann::json sorts them, so "answer"
    // precedes "question".
    EXPECT_EQ(history()[2]["content"],
              R"([{"answer":"me","question":"Who?"},{"answer":"now","question":"When?"},{"answer":"","question":"Where?"}])");
    const std::vector<TranscriptEntry> transcript = assistant->transcript();
    EXPECT_EQ(transcript.at(3), (TranscriptEntry{"user", "Who? → me\nWhen? → now"}));
}

TEST_F(Runs, StopWhileQuestionsAreOpenEndsTheRunWithEveryCallAnswered)
{
    // The second call waits behind the questions and has not started when the run is stopped.
    start_with({says("", {call("ask_user", three_questions), call("read_file", {{"path", "spec.md"}})}),
                says("never sent")});
    assistant->send("Plan it");
    EXPECT_EQ(events_until("Questions"), (Lines{"Started chat", auto_label, "Cost 0", "Tool Asked 3 questions", "Questions 3"}));
    assistant->stop();
    EXPECT_EQ(run_events(), (Lines{"Finished stopped"}));
    const nlohmann::json messages = history();
    // User, reply and two results. The open questions and the call that never ran get different
    // texts, but neither stays unanswered, so the conversation can go on below.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[2]["content"], "The user stopped the run without answering.");
    EXPECT_EQ(messages[3]["content"], "Stopped by the user.");
    EXPECT_EQ(provider->recorded_requests().size(), 1u);

    // An answer to a set that is no longer open must do nothing. If it started or resumed
    // anything, the next comparison would show extra lines.
    assistant->answer(1, {"late"});  // the question is gone
    // The second scripted reply was not used up by the stopped run, so it is served now.
    assistant->send("Go on");
    EXPECT_EQ(run_events(), (Lines{"Started chat", "Text never sent", "Cost 0", "Finished"}));
}

TEST_F(Runs, StopDuringAStreamedReplyEndsTheRunAsStopped)
{
    MockScript slow;
    slow.models = selftest::fixture_models();
    // The pause between pieces leaves time to call stop() while the reply is still coming in.
    // Without it the whole reply could arrive first.
    slow.chunk_delay_ms = 20;
    slow.responses = {says("one two three four five six seven eight nine ten", {call("read_file", {{"path", "spec.md"}})})};
    start_with({}, Provider::mock(slow));
    assistant->send("Go");
    events_until("Text");
    assistant->stop();
    // How many more pieces arrive before the stop takes effect depends on timing, so only the last
    // line is compared.
    const Lines events = run_events();
    EXPECT_EQ(events.back(), "Finished stopped");
    const nlohmann::json messages = history();
    EXPECT_EQ(messages.back()["content"], "Stopped by the user.") << "the streamed call gets a result";
}

TEST_F(Runs, AProposedChangeIsReviewedAndTheApprovalStaysWithPeople)
{
    // The two changes lie more than six lines apart: two hunks.
    const std::string before = "---\nid: FEAT-quiet-heron-3QX9\ntype: feature\ntitle: Export\nstatus: planned\n"
                               "approved: no\n---\n# Export\n\nIntro.\n\n1\n2\n3\n4\n5\n6\n7\n\n- [ ] first box\n";
    // Replaces the short item from SetUp, whose text would put both changes into one hunk.
    repo.put(unapproved_path, before);
    std::string edited = before;
    edited.replace(edited.find("Intro."), 6, "A summary.");
    edited += "\n## Notes\n\nA note.\n";
    // The first call stages the new text; the second tries to set `approved` and is refused. The
    // refusal leaves the staged text as it was, so the review still offers the first change.
    start_with({says("Looking. ",
                     {call("write_file", {{"path", unapproved_path}, {"content", edited}}),
                      call("edit_file", {{"path", unapproved_path}, {"old", "approved: no"}, {"new", "approved: yes"}})}),
                says("Proposed.")});
    assistant->set_context(unapproved_path);
    assistant->send("Improve it");
    // The refused edit shows the same Tool line as the accepted one. That line sums up the call,
    // not its outcome, which is found in the history.
    EXPECT_EQ(run_events(), (Lines{"Started chat", auto_label, "Text Looking. ", "Cost 0",
                                   "Tool Proposed a change to " + unapproved_path,
                                   "Tool Proposed a change to " + unapproved_path, "Text Proposed.", "Cost 0",
                                   "Review " + unapproved_path, "Finished"}));
    const nlohmann::json messages = history();
    EXPECT_TRUE(messages[2]["content"].get<std::string>().starts_with("Proposed new content for "));
    EXPECT_TRUE(messages[3]["content"].get<std::string>().starts_with("Error: Rejected: the change alters `approved`."));
    EXPECT_EQ(test::slurp(repo.path() / unapproved_path), before) << "nothing is written before the review";

    const std::optional<Review> review = assistant->current_review();
    ASSERT_TRUE(review);
    ASSERT_EQ(review->files.at(0).hunks.size(), 2u);
    // Takes hunk 0, the new introduction, and leaves out hunk 1, the notes at the end. The three
    // checks below follow from this: summary in, note out, `approved` unchanged.
    const ApplyResult applied = assistant->apply_review({{unapproved_path, {0}}});
    EXPECT_EQ(applied.written, Lines{unapproved_path});
    const std::string after = test::slurp(repo.path() / unapproved_path);
    EXPECT_NE(after.find("A summary."), std::string::npos);
    EXPECT_EQ(after.find("A note."), std::string::npos);
    EXPECT_NE(after.find("approved: no"), std::string::npos);
}

TEST_F(Runs, AFailedRequestStillOffersWhatWasProposed)
{
    // The second request fails with 402. The error doesn't discard what the first reply staged, so
    // the review comes between the error and the end.
    start_with({says("", {call("edit_file", {{"path", approved_path}, {"old", "Intro."}, {"new", "Better."}})}),
                {"", {}, 0, 402}});
    assistant->send("Improve it");
    EXPECT_EQ(run_events(), (Lines{"Started chat", auto_label, "Cost 0", "Tool Proposed a change to " + approved_path,
                                   "Error Out of credit. Add credits on OpenRouter to continue.",
                                   "Review " + approved_path, "Finished"}));
}

TEST_F(Runs, TheAutomaticChoiceIsCachedForADay)
{
    start_with({says("a"), says("b"), says("c")});
    assistant->send("one");
    run_events();
    // A new conversation has to choose again, hence the ModelSelected line, but it takes the
    // choice from the cache: the catalogue is still fetched just once.
    assistant->new_conversation();
    assistant->send("two");
    EXPECT_EQ(run_events(), (Lines{"Started chat", auto_label, "Text b", "Cost 0", "Finished"}));
    EXPECT_EQ(provider->models_fetches(), 1u);

    // 90,000 seconds later, which is 25 hours and so past the one day the choice is kept.
    test::ScopedEnv next_day{"AGENDO_SCOUTRY_NOW", "1800090000"};
    assistant->new_conversation();
    assistant->send("three");
    run_events();
    EXPECT_EQ(provider->models_fetches(), 2u);
}

TEST_F(Runs, AStaleCachedChoiceServesWhenTheCatalogueCantBeFetched)
{
    start_with({says("a")});
    assistant->send("one");
    run_events();

    test::ScopedEnv next_day{"AGENDO_SCOUTRY_NOW", "1800090000"};
    // This script has no models, so the catalogue gives nothing to choose from. The choice of the
    // first assistant is still in the config folder, which start_with() doesn't touch.
    MockScript no_catalogue;
    no_catalogue.responses = {says("b")};
    start_with({}, Provider::mock(no_catalogue));
    assistant->send("two");
    // The date in the notice is the day the choice was made, not the current one: the clock
    // already stands at 16 January.
    EXPECT_EQ(run_events(), (Lines{"Started chat", "Notice Using cached model choice from 2027-01-15", auto_label,
                                   "Text b", "Cost 0", "Finished"}));
}

TEST_F(Runs, WebAccessOffLeavesThePluginOut)
{
    start_with({says("a"), says("b")});
    // The switch is saved in the settings and read for each request, so it can change in the
    // middle of a conversation.
    assistant->set_web_access(false);
    assistant->send("one");
    run_events();
    EXPECT_FALSE(settings::load_ai_settings().web_access);
    assistant->set_web_access(true);
    assistant->send("two");
    run_events();
    // The key must be missing altogether; an empty list would not pass.
    EXPECT_EQ(provider->recorded_requests().at(0).find(R"("plugins")"), std::string::npos);
    EXPECT_NE(provider->recorded_requests().at(1).find(R"("plugins":[{"id":"web"}])"), std::string::npos);
}

void set_model(std::string model)
{
    // Loads first so that the other settings keep their values. This changes the stored settings
    // only; the assistant learns of it through model_setting_changed(), which the tests call
    // afterwards.
    AiSettings settings = settings::load_ai_settings();
    settings.model = std::move(model);
    settings::save_ai_settings(settings);
}

TEST_F(Runs, ChangingTheModelSettingMovesTheConversation)
{
    start_with({says("a"), says("", {call("ask_user", three_questions)}), says("c")});
    // Nothing has been sent yet, so there is no conversation to move. The assistant just clears
    // the header and shows what the next run will use.
    set_model("anthropic/claude-sonnet-5");
    assistant->model_setting_changed();
    EXPECT_EQ(events_until("ModelCleared"), (Lines{"ModelCleared anthropic/claude-sonnet-5"}));
    set_model("auto");
    assistant->model_setting_changed();
    EXPECT_EQ(events_until("ModelCleared"), (Lines{"ModelCleared Auto · chosen when you send"}));

    assistant->send("one");
    run_events();
    // If this repeated setting did cause an event, the next events_until() would find it ahead of
    // the expected lines.
    set_model("auto");
    assistant->model_setting_changed();  // the same setting: nothing happens
    // The conversation is idle, so the switch happens at once, with the new header before the
    // notice.
    set_model("anthropic/claude-sonnet-5.5");
    assistant->model_setting_changed();
    EXPECT_EQ(events_until("Notice"), (Lines{"ModelSelected anthropic/claude-sonnet-5.5 · $6.00 / M tokens (blended)",
                                             "Notice Switched to anthropic/claude-sonnet-5.5."}));

    // During a run the switch waits for its end.
    assistant->send("two");
    // Waiting for the questions makes sure the run is open, and stays open, while the setting
    // changes.
    events_until("Questions");
    set_model("openai/gpt-6.1-sol");
    assistant->model_setting_changed();
    EXPECT_EQ(events_until("Notice"), (Lines{"Notice Switching to openai/gpt-6.1-sol after this reply."}));
    assistant->answer(1, {"me", "now", "here"});
    // The rest of the reply still comes before the switch, and the switch before Finished. A
    // caller that waits for Finished thus sees the new model.
    EXPECT_EQ(run_events(), (Lines{"Text c", "Cost 0", "ModelSelected openai/gpt-6.1-sol · $4.50 / M tokens (blended)",
                                   "Notice Switched to openai/gpt-6.1-sol.", "Finished"}));

    // A model that the catalogue lacks can't be used. The conversation keeps the one it had, which
    // the header check at the end confirms.
    set_model("someone/unknown-model");
    assistant->model_setting_changed();
    EXPECT_EQ(events_until("Error"),
              (Lines{"Error Couldn't switch to someone/unknown-model: OpenRouter's model list doesn't include it. The "
                     "conversation stays on openai/gpt-6.1-sol."}));
    EXPECT_EQ(assistant->model_header()->model_id, "openai/gpt-6.1-sol");
}

}  // namespace
