// Session mechanics against the scripted service: the still-working notice,
// stop, answers, a new conversation in the middle of a run, racing starts.
#include "ai/session/assistant.h"

#include "fixtures.h"
#include "selftest/fixture_models.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <map>

#include <condition_variable>
#include <future>
#include <thread>

using namespace agendo;
using namespace agendo::ai;
using namespace std::chrono_literals;

namespace {

// Records every event with the thread it came on; an armed gate holds the
// run inside the listener call of the next event of its kind until released.
class Recorder : public AssistantListener {
public:
    void on_event(AssistantEvent event) override
    {
        // Must be a unique_lock: the wait below gives up the mutex, so that the test thread can
        // read events and call release while the run is held.
        std::unique_lock lock(mutex_);
        // Read before the event is moved into the list.
        const auto kind = event.value.index();
        events_.push_back({std::move(event), std::this_thread::get_id()});
        // Comes before the gate, so a test waiting for this event wakes up while the run is held
        // in it.
        changed_.notify_all();
        // Only the first event of the kind is held; another that arrives on a second thread
        // meanwhile passes through.
        if (auto gate = gates_.find(kind); gate != gates_.end() && !gate->second.held) {
            gate->second.held = true;
            // There is no time limit here, so a gate that a run reaches needs a matching release.
            changed_.wait(lock, [&] { return gates_.at(kind).released; });
            // A gate works once: later events of this kind pass until it is armed again.
            gates_.erase(kind);
        }
    }

    // Arm before the event can arrive, and don't arm a kind again while a run is held at it, since
    // that resets the gate the run is waiting on.
    void arm(std::size_t kind)
    {
        std::lock_guard lock(mutex_);
        gates_[kind] = {};
    }
    // May come before the event, which then passes without stopping. Throws std::out_of_range if
    // the kind isn't armed or its gate has already been used.
    void release(std::size_t kind)
    {
        std::lock_guard lock(mutex_);
        gates_.at(kind).released = true;
        changed_.notify_all();
    }
    // Waits until `count` events of `kind` arrived.
    bool wait_for(std::size_t kind, std::size_t count = 1)
    {
        std::unique_lock lock(mutex_);
        // Counts from the creation of the recorder, not from this call, so waiting for a second
        // run to finish takes a count of 2. Returns false after ten seconds.
        return changed_.wait_for(lock, 10s, [&] { return unlocked_of_kind(kind).size() >= count; });
    }
    // Returns copies, so a test can look through them while a run goes on adding events.
    std::vector<std::pair<AssistantEvent, std::thread::id>> of_kind(std::size_t kind)
    {
        std::lock_guard lock(mutex_);
        return unlocked_of_kind(kind);
    }
    std::vector<std::pair<AssistantEvent, std::thread::id>> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    struct Gate {
        bool held = false;
        bool released = false;
    };
    // The caller must hold mutex_. It isn't recursive, so the predicate in wait_for has to use
    // this and not of_kind.
    std::vector<std::pair<AssistantEvent, std::thread::id>> unlocked_of_kind(std::size_t kind) const
    {
        std::vector<std::pair<AssistantEvent, std::thread::id>> found;
        for (const auto& recorded : events_)
            if (recorded.first.value.index() == kind) found.push_back(recorded);
        return found;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<AssistantEvent, std::thread::id>> events_;
    std::map<std::size_t, Gate> gates_;
};

// Positions of the event types in the variant inside AssistantEvent. They must follow its order,
// or the tests wait for the wrong events.
constexpr std::size_t started = 0, notice = 3, text_delta = 4, cost = 7, review_ready = 8, finished = 10;

// Each text becomes one response without tool calls that costs 0.5, so a run that uses one answer
// adds 0.5 to the total. An empty list still gives a script with models.
MockScript answers(std::vector<std::string> texts)
{
    MockScript script;
    script.models = selftest::fixture_models();
    for (auto& text : texts) script.responses.push_back({std::move(text), {}, 0.5, std::nullopt});
    return script;
}

// Each test gets its own recorder, repository folder and config folder, and the environment is set
// before the test body can make an Assistant.
class AssistantTest : public testing::Test {
protected:
    std::shared_ptr<Assistant> make(MockScript script)
    {
        return Assistant::with_provider(folder.path().string(), Provider::mock(std::move(script)), recorder);
    }

    // Sends `text` and returns once the run is held at its next event of `kind`.
    void send_held_at(Assistant& assistant, std::size_t kind, std::string text)
    {
        // Counted before sending: the run may reach the event before this thread looks again.
        const std::size_t before = recorder->of_kind(kind).size();
        // Armed before sending, because the run is on another thread and could be past the event
        // by the time send returns.
        recorder->arm(kind);
        assistant.send(std::move(text));
        // An event is recorded and its gate marked as held under one lock, so once the count is
        // reached the run is already waiting. A failed ASSERT leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(recorder->wait_for(kind, before + 1));
    }
    // Whether the `nth` Finished (from 0) says the run was stopped.
    bool stopped(std::size_t nth)
    {
        // Throws if that run hasn't finished, so wait for nth + 1 Finished events first.
        return std::get<AssistantEvent::Finished>(recorder->of_kind(finished).at(nth).first.value).stopped;
    }

    test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    test::TempFolder config;
    // Members are initialized in order of declaration, so config has to stand above this line,
    // which reads its path.
    test::ScopedEnv config_dir{"AGENDO_SCOUTRY_CONFIG_DIR", config.path().string()};
    test::TempFolder folder;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AssistantTest, ChatRunStreamsIntoTheTranscript)
{
    auto assistant = make(answers({"Hello there"}));
    assistant->send("Hi");
    ASSERT_TRUE(recorder->wait_for(finished));
    EXPECT_TRUE(assistant->wait_idle(1s));
    // An ended run is reported once: with no new run in between, the second call returns false.
    EXPECT_FALSE(assistant->wait_idle(0ms));
    EXPECT_EQ(assistant->transcript(), (std::vector<TranscriptEntry>{{"user", "Hi"}, {"assistant", "Hello there"}, {"break", ""}}));
    EXPECT_EQ(assistant->total_cost(), 0.5);
    EXPECT_EQ(std::get<AssistantEvent::Started>(recorder->events().front().first.value).action, "chat");
    EXPECT_FALSE(std::get<AssistantEvent::Finished>(recorder->events().back().first.value).stopped);
    // Events of a run come on the run's own thread, not on the one that called send.
    EXPECT_NE(recorder->events().front().second, std::this_thread::get_id());
    ASSERT_EQ(assistant->recorded_requests().size(), 1u);
    EXPECT_NE(assistant->recorded_requests()[0].find(R"({"content":"Hi","role":"user"})"), std::string::npos);
}

TEST_F(AssistantTest, StartDuringARunGivesTheNoticeOnTheCallersThread)
{
    auto assistant = make(answers({"one"}));
    // Holding the run at its first event makes sure that it is still going when the second send
    // arrives.
    send_held_at(*assistant, started, "first");
    assistant->send("second");
    const auto notices = recorder->of_kind(notice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(std::get<AssistantEvent::Notice>(notices[0].first.value).text,
              "The assistant is still working. Stop it first, or wait for it to finish.");
    // The notice is delivered inside send itself, which is why it could be read above without
    // waiting.
    EXPECT_EQ(notices[0].second, std::this_thread::get_id());
    EXPECT_EQ(assistant->transcript().back().role, "notice");
    recorder->release(started);
    ASSERT_TRUE(recorder->wait_for(finished));
    // The refused message isn't queued: no second run and no second request follow.
    EXPECT_EQ(recorder->of_kind(started).size(), 1u);
    EXPECT_EQ(assistant->recorded_requests().size(), 1u);
}

TEST_F(AssistantTest, TwoThreadsStartingAtOnceGiveOneRun)
{
    auto assistant = make(answers({"one", "two"}));
    // The winner stays held at Started, so the loser meets a running assistant however the threads
    // interleave. Without the gate the first run could end before the second send, and both would
    // run.
    recorder->arm(started);
    std::promise<void> go;
    auto ready = go.get_future().share();
    std::thread a([&] { ready.wait(); assistant->send("a"); });
    std::thread b([&] { ready.wait(); assistant->send("b"); });
    go.set_value();
    a.join();
    b.join();
    ASSERT_TRUE(recorder->wait_for(started));
    // Both threads are joined, and the loser's notice came inside its send, so there is nothing
    // left to wait for.
    EXPECT_EQ(recorder->of_kind(notice).size(), 1u);
    recorder->release(started);
    ASSERT_TRUE(recorder->wait_for(finished));
    EXPECT_EQ(recorder->of_kind(started).size(), 1u);
}

TEST_F(AssistantTest, StopEndsTheRunAsStoppedAndTheNextRunIsNot)
{
    auto assistant = make(answers({"a b c d", "fine"}));
    // The answer would stream as four pieces, "a ", "b ", "c " and "d"; the run is held in the
    // first.
    send_held_at(*assistant, text_delta, "go");
    assistant->stop();
    recorder->release(text_delta);
    ASSERT_TRUE(recorder->wait_for(finished));
    EXPECT_TRUE(stopped(0));
    EXPECT_EQ(recorder->of_kind(text_delta).size(), 1u);  // the rest of the stream is dropped

    // Nothing was staged, so the stopped run offers no review.
    EXPECT_TRUE(recorder->of_kind(review_ready).empty());

    assistant->send("again");
    ASSERT_TRUE(recorder->wait_for(finished, 2));
    EXPECT_FALSE(stopped(1));
}

TEST_F(AssistantTest, StagedChangesAreOfferedAtTheEndOfAStoppedRun)
{
    folder.put("spec.md", "# Product\n");
    auto assistant = make(answers({"a b"}));
    {
        // The changes are staged by hand, because the scripted answer has no tool call that could
        // do it. The braces drop the lock before the run starts.
        std::lock_guard lock(assistant->session().state_mutex);
        ASSERT_EQ(assistant->session().state.staging.propose(folder.path(), "spec.md", "# Product\n\nMore.\n"),
                  std::nullopt);
    }
    send_held_at(*assistant, started, "go");
    assistant->stop();
    recorder->release(started);
    ASSERT_TRUE(recorder->wait_for(finished));
    const auto reviews = recorder->of_kind(review_ready);
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(std::get<AssistantEvent::ReviewReady>(reviews[0].first.value).review.files.at(0).path, "spec.md");
    // Finished is the last event, so the review was offered before it.
    EXPECT_TRUE(std::get<AssistantEvent::Finished>(recorder->events().back().first.value).stopped);
}

TEST_F(AssistantTest, AnswersReachOnlyPendingQuestions)
{
    auto assistant = make(answers({}));
    auto [sender, receiver] = one_shot<std::vector<std::string>>();
    auto [late_sender, late_receiver] = one_shot<std::vector<std::string>>();
    {
        // No run is needed: the questions are entered directly under the ids 7 and 8, and the test
        // keeps the receiving ends.
        std::lock_guard lock(assistant->session().state_mutex);
        assistant->session().state.pending_questions.emplace(7, std::move(sender));
        assistant->session().state.pending_questions.emplace(8, std::move(late_sender));
    }
    StopFlag never;
    // No question has the id 9, so this has no effect on the other two.
    assistant->answer(9, {"ignored"});
    assistant->answer(7, {"yes"});
    EXPECT_EQ(receiver.wait(never), (std::vector<std::string>{"yes"}));
    assistant->stop();
    assistant->answer(8, {"too late"});
    // stop() gave up the pending question, so its receiver ends with nullopt instead of waiting
    // for the late answer.
    EXPECT_EQ(late_receiver.wait(never), std::nullopt);
}

TEST_F(AssistantTest, NewConversationDuringARunLeavesTheNewOneAlone)
{
    auto assistant = make(answers({"old answer", "new answer"}));
    assistant->set_context(".plans/x.md");
    send_held_at(*assistant, text_delta, "old");
    // Returns while the old run is still held in the listener. The assistant counts as idle from
    // here on, and only the context is carried over.
    assistant->new_conversation();
    EXPECT_FALSE(assistant->is_running());
    EXPECT_TRUE(assistant->transcript().empty());
    EXPECT_EQ(assistant->context(), ".plans/x.md");

    // Now the old run goes on and ends. It must report itself as stopped without adding text or
    // cost to the new conversation.
    recorder->release(text_delta);
    ASSERT_TRUE(recorder->wait_for(finished));
    EXPECT_TRUE(stopped(0));
    EXPECT_TRUE(assistant->transcript().empty());
    EXPECT_EQ(assistant->total_cost(), 0.0);
    EXPECT_TRUE(recorder->of_kind(cost).empty());

    assistant->send("new");
    ASSERT_TRUE(recorder->wait_for(finished, 2));
    // The old run had already taken the first scripted answer, so the new one gets the second.
    EXPECT_EQ(assistant->transcript(),
              (std::vector<TranscriptEntry>{{"user", "new"}, {"assistant", "new answer"}, {"break", ""}}));
    // The new run's request carries no trace of the old conversation.
    EXPECT_EQ(assistant->recorded_requests().back().find(R"("content":"old")"), std::string::npos);
}

TEST_F(AssistantTest, NewConversationDoesNotLetAStaleRunClearANewerRunsFlag)
{
    auto assistant = make(answers({"old", "new"}));
    send_held_at(*assistant, text_delta, "old");
    assistant->new_conversation();
    // Two runs are now alive, the old one held at a text piece and the new one at Started. The
    // different kinds let each be released on its own.
    send_held_at(*assistant, started, "new");
    recorder->release(text_delta);
    ASSERT_TRUE(recorder->wait_for(finished));
    EXPECT_TRUE(stopped(0));
    // The end of the old run must leave the running flag alone, since it now belongs to the new
    // run.
    EXPECT_TRUE(assistant->is_running());
    recorder->release(started);
    ASSERT_TRUE(recorder->wait_for(finished, 2));
    EXPECT_TRUE(assistant->wait_idle(10s));
    EXPECT_EQ(assistant->transcript().front(), (TranscriptEntry{"user", "new"}));
}

TEST_F(AssistantTest, ContextAndMissingRepo)
{
    auto assistant = make(answers({}));
    // An empty path clears the context instead of being stored as one.
    assistant->set_context("");
    EXPECT_EQ(assistant->context(), std::nullopt);
    // A missing folder is refused on creation, not at the first message.
    EXPECT_THROW(Assistant::with_provider((folder.path() / "missing").string(), Provider::mock({}), recorder),
                 AgendoError);
}

}  // namespace

// Reads in binary, so line ends are compared exactly as written. A file that can't be opened gives
// an empty string.
std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(AssistantTest, ReviewMethodsShowDiscardAndApplyTheStagedChanges)
{
    folder.put("spec.md", "# Product\n\nOne.\n");
    folder.put("notes.md", "# Notes\n");
    auto assistant = make(answers({}));
    // Takes the state lock and drops it on return, before the test calls the assistant again.
    auto stage = [&] {
        std::lock_guard lock(assistant->session().state_mutex);
        auto& staging = assistant->session().state.staging;
        ASSERT_EQ(staging.propose(folder.path(), "spec.md", "# Product\n\nTwo.\n"), std::nullopt);
        ASSERT_EQ(staging.propose(folder.path(), "notes.md", "# Notes\n\nMore.\n"), std::nullopt);
    };
    EXPECT_EQ(assistant->current_review(), std::nullopt);

    stage();
    ASSERT_TRUE(assistant->current_review());
    EXPECT_EQ(assistant->current_review()->files.size(), 2u);
    assistant->discard_review();
    EXPECT_EQ(assistant->current_review(), std::nullopt);

    stage();
    // Only spec.md is chosen, with 0 as its one entry. The file left out is reported as skipped
    // and stays unchanged on disk, but its staged change is gone too.
    const ApplyResult partial = assistant->apply_review({{"spec.md", {0}}});
    EXPECT_EQ(partial.written, std::vector<std::string>{"spec.md"});
    EXPECT_EQ(partial.skipped, std::vector<std::string>{"notes.md"});
    EXPECT_EQ(assistant->current_review(), std::nullopt) << "applying empties the staging";
    EXPECT_EQ(file_text(folder.path() / "spec.md"), "# Product\n\nTwo.\n");
    EXPECT_EQ(file_text(folder.path() / "notes.md"), "# Notes\n");

    stage();
    const ApplyResult all = assistant->accept_all();
    // spec.md already holds the text "Two." from the partial apply, so staging it again changes
    // nothing and only notes.md is written.
    EXPECT_EQ(all.written, std::vector<std::string>{"notes.md"});
    EXPECT_EQ(file_text(folder.path() / "notes.md"), "# Notes\n\nMore.\n");
}
