// The assistant through the generated wrappers against the scripted mock
// service: a run streamed to the listener in order, the still-working notice
// on the caller's thread, a failing listener on the assistant's threads, the
// queries, and every handle freed with the wrappers.
#include "agendo_core_wrappers.h"
#include "bridge/agendo_error.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using namespace agendo::ui;
using namespace std::chrono_literals;

namespace {

// Compared as a whole with the notice's text, so a change of wording in the core must be made here
// too.
const char* const stillWorking = "The assistant is still working. Stop it first, or wait for it to finish.";

// Records every event with its thread. An armed gate holds the run inside
// the listener call of its next Started until released; `failOnText` makes
// every text delta fail in the listener.
class Recorder : public AssistantListener {
public:
    // Records the event before it may block or throw, so a delivery that fails still appears in
    // the list. The tests rely on this when they look for events of a run whose listener failed.
    void onEvent(const AssistantEvent& event) override
    {
        std::unique_lock lock(mutex_);
        events_.push_back({event, std::this_thread::get_id()});
        changed_.notify_all();
        if (std::holds_alternative<AssistantEvent::Started>(event.value) && gate_ == Gate::armed) {
            gate_ = Gate::holding;
            changed_.notify_all();
            // Waiting gives up the mutex, so a test can read events, and the caller's thread can
            // deliver a notice, while the run is held here.
            changed_.wait(lock, [&] { return gate_ == Gate::open; });
        }
        if (failOnText && std::holds_alternative<AssistantEvent::TextDelta>(event.value))
            throw std::runtime_error("the panel is gone");
    }

    // Has to come before the send: a Started that arrives with the gate not yet armed passes
    // straight through.
    void arm()
    {
        std::lock_guard lock(mutex_);
        gate_ = Gate::armed;
    }
    // Returns false after ten seconds instead of hanging. Once it is true, the run is stopped
    // inside the listener and stays there until open is called.
    bool waitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return gate_ == Gate::holding; });
    }
    // The gate stays open afterwards; a later Started is held only if the gate is armed again.
    void open()
    {
        std::lock_guard lock(mutex_);
        gate_ = Gate::open;
        changed_.notify_all();
    }
    // Counts all events of the case recorded so far, not just new ones. To wait for a second run,
    // ask for 2; asking for 1 would succeed at once on the first run's event.
    template <class Case>
    bool waitFor(std::size_t count = 1)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return unlockedCount<Case>() >= count; });
    }
    bool waitForFinished(std::size_t count = 1) { return waitFor<AssistantEvent::Finished>(count); }
    template <class Case>
    std::vector<Case> of()
    {
        std::lock_guard lock(mutex_);
        std::vector<Case> found;
        for (const auto& [event, thread] : events_)
            if (const auto* c = std::get_if<Case>(&event.value)) found.push_back(*c);
        return found;
    }
    // Returns a copy, so a test can go through it while the assistant's threads keep adding
    // events.
    std::vector<std::pair<AssistantEvent, std::thread::id>> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // Written by the test without the mutex while an assistant thread may be reading it, hence
    // atomic.
    std::atomic<bool> failOnText = false;

private:
    // Goes from none to armed by the test, to holding by the listener, and to open by the test
    // again.
    enum class Gate { none, armed, holding, open };
    // The caller must hold the mutex; the wait predicate does, and locking it here again would
    // deadlock.
    template <class Case>
    std::size_t unlockedCount() const
    {
        std::size_t count = 0;
        for (const auto& recorded : events_) count += std::holds_alternative<Case>(recorded.first.value);
        return count;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<AssistantEvent, std::thread::id>> events_;
    Gate gate_ = Gate::none;
};

// Two models for the automatic choice, and the answers of the chat turns.
std::string mockScript(const std::vector<std::string>& answers)
{
    // Builds the list with commas between entries: "one" and "two" give two objects costing 0.25
    // each. The texts go into the JSON unescaped, so they must not contain quotes or backslashes.
    std::string responses;
    for (const std::string& text : answers)
        responses += (responses.empty() ? "" : ",") + std::string(R"({"text":")") + text + R"(","cost":0.25})";
    return R"({"models":{"data":[
        {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":300,
         "pricing":{"prompt":"0.000003","completion":"0.000015"}},
        {"id":"openai/gpt-6.1-sol","name":"GPT 6.1 Sol","created":310,
         "pricing":{"prompt":"0.000002","completion":"0.000012"}}]},
        "responses":[)" + responses + "]}";
}

class BridgeAssistant : public testing::Test {
protected:
    // The script and the repo are written before the assistant is constructed on them. Each
    // assistant made here reports to the fixture's recorder.
    std::shared_ptr<Assistant> make(const std::vector<std::string>& answers)
    {
        folder.put("mock.json", mockScript(answers));
        folder.put("repo/spec.md", "# Spec\n");
        return std::make_shared<Assistant>(QString::fromStdString((folder.path() / "repo").string()), recorder);
    }

    // Declared first because the settings folder and the script path below are built from it;
    // members are initialised in this order.
    agendo::test::TempFolder folder{"bridge-assistant"};
    agendo::test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    agendo::test::ScopedEnv config{"AGENDO_SCOUTRY_CONFIG_DIR", (folder.path() / "config").string()};
    agendo::test::ScopedEnv mock{"AGENDO_SCOUTRY_AI_MOCK", (folder.path() / "mock.json").string()};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace

TEST_F(BridgeAssistant, SendStreamsTheRunToTheListenerInOrder)
{
    auto assistant = make({"Hello there, friend"});
    assistant->send("Hi");
    // The send returns before the run is over, so nothing about the result may be checked until
    // this event has arrived.
    ASSERT_TRUE(recorder->waitForFinished());

    const auto events = recorder->events();
    ASSERT_EQ(std::get<AssistantEvent::Started>(events.front().first.value).action, "chat");
    EXPECT_EQ(std::get<AssistantEvent::Finished>(events.back().first.value), AssistantEvent::Finished{false});
    EXPECT_NE(events.front().second, std::this_thread::get_id()) << "runs report from the assistant's own threads";
    // The pieces must join to the exact answer, spaces included, with none lost, repeated or out
    // of order.
    QString streamed;
    for (const auto& delta : recorder->of<AssistantEvent::TextDelta>()) streamed += delta.text;
    EXPECT_EQ(streamed, "Hello there, friend");
    EXPECT_EQ(recorder->of<AssistantEvent::TextDelta>().size(), 3u);

    EXPECT_FALSE(assistant->isRunning());
    EXPECT_EQ(assistant->totalCost(), 0.25);
    const QList<TranscriptEntry> transcript = assistant->transcript();
    // Fatal, so that the two entries below are there to be read.
    ASSERT_GE(transcript.size(), 2);
    EXPECT_EQ(transcript[0], (TranscriptEntry{"user", "Hi"}));
    EXPECT_EQ(transcript[1], (TranscriptEntry{"assistant", "Hello there, friend"}));
    ASSERT_EQ(assistant->recordedRequests().size(), 1);
    EXPECT_TRUE(assistant->recordedRequests()[0].contains(R"({"content":"Hi","role":"user"})"));
}

TEST_F(BridgeAssistant, ASecondSendDuringARunGivesOneNoticeBeforeItReturns)
{
    auto assistant = make({"one", "two"});
    // Holding the run at its start makes the overlap certain; without it the first run could end
    // before the second send.
    recorder->arm();
    assistant->send("first");
    ASSERT_TRUE(recorder->waitUntilHeld());

    assistant->send("second");
    // Taken while the first run is still held, so the last event is the notice and its thread can
    // be compared with this one.
    const auto events = recorder->events();
    ASSERT_EQ(recorder->of<AssistantEvent::Notice>().size(), 1u);
    EXPECT_EQ(recorder->of<AssistantEvent::Notice>()[0].text, stillWorking);
    EXPECT_EQ(events.back().second, std::this_thread::get_id()) << "delivered on the caller's thread";
    EXPECT_TRUE(assistant->isRunning());

    recorder->open();
    ASSERT_TRUE(recorder->waitForFinished());
    EXPECT_EQ(recorder->of<AssistantEvent::Started>().size(), 1u) << "the second send started nothing";
    // One request for two sends: the scripted answer "two" is never asked for.
    EXPECT_EQ(assistant->recordedRequests().size(), 1);
}

TEST_F(BridgeAssistant, AListenerFailingOnTheAssistantsThreadsLosesOnlyThoseEvents)
{
    auto assistant = make({"lost words"});
    recorder->failOnText = true;
    assistant->send("Hi");
    // Only text deltas fail in the recorder, so Finished is delivered normally and can be waited
    // for.
    ASSERT_TRUE(recorder->waitForFinished()) << "the run went on after the failed deliveries";
    EXPECT_FALSE(std::get<AssistantEvent::Finished>(recorder->events().back().first.value).stopped);

    recorder->failOnText = false;
    assistant->send("again");
    // The script has a single answer, so the second run is only expected to finish; its text isn't
    // checked.
    EXPECT_TRUE(recorder->waitForFinished(2)) << "and the assistant still runs";
}

TEST_F(BridgeAssistant, QueriesAndSettersReachTheCore)
{
    auto assistant = make({});
    EXPECT_EQ(assistant->context(), std::nullopt);
    assistant->setContext(QString("spec.md"));
    EXPECT_EQ(assistant->context(), QString("spec.md"));
    assistant->setContext(QString());
    EXPECT_EQ(assistant->context(), std::nullopt) << "an empty path clears the context";

    EXPECT_EQ(assistant->currentReview(), std::nullopt) << "nothing staged is no review, not an empty one";
    EXPECT_EQ(assistant->acceptAll(), (ApplyResult{}));
    // Stopping, discarding, starting over and answering an unknown question all have nothing to
    // act on here. They must return quietly, and the empty event list at the end shows that none
    // of them gave a notice.
    assistant->stop();
    assistant->discardReview();
    assistant->newConversation();
    assistant->answer(99, {"never asked"});
    EXPECT_FALSE(assistant->isRunning());
    EXPECT_TRUE(assistant->transcript().isEmpty());

    EXPECT_TRUE(assistant->webAccess());
    assistant->setWebAccess(false);
    EXPECT_FALSE(assistant->webAccess());
    EXPECT_FALSE(loadAiSettings().webAccess) << "saved for the next session";
    EXPECT_TRUE(recorder->events().empty());
}

TEST_F(BridgeAssistant, TheModelIsChosenByTheFirstRunAndASettingChangeIsReportedAsEvents)
{
    auto assistant = make({"Hello"});
    EXPECT_EQ(assistant->modelHeader(), std::nullopt) << "no model before the first run";
    // Loaded, changed and saved as a whole, so the other settings keep their values. It must be
    // saved before the assistant is told of the change, as that call carries no model itself.
    AiSettings fixed = loadAiSettings();
    fixed.model = "anthropic/claude-sonnet-5.5";
    saveAiSettings(fixed);
    assistant->modelSettingChanged();
    ASSERT_TRUE(recorder->waitFor<AssistantEvent::ModelCleared>());
    EXPECT_EQ(recorder->of<AssistantEvent::ModelCleared>()[0],
              (AssistantEvent::ModelCleared{false, "anthropic/claude-sonnet-5.5"}));

    assistant->send("Hi");
    ASSERT_TRUE(recorder->waitForFinished());
    const std::optional<ModelHeader> header = assistant->modelHeader();
    ASSERT_TRUE(header.has_value());
    // A fixed model in the settings turns the automatic choice off for the run.
    EXPECT_FALSE(header->autoMode);
    EXPECT_EQ(header->modelId, "anthropic/claude-sonnet-5.5");
}

TEST_F(BridgeAssistant, AWebAccessSwitchThatCannotBeSavedHoldsAndSaysSo)
{
    auto assistant = make({});
    // A plain file stands where a parent folder is needed, so the folder can't be created,
    // whatever rights the test runs with.
    folder.put("blocker", "a file where the settings folder would go");
    agendo::test::ScopedEnv unwritable{"AGENDO_SCOUTRY_CONFIG_DIR", (folder.path() / "blocker" / "config").string()};

    assistant->setWebAccess(false);
    EXPECT_FALSE(assistant->webAccess());
    // Read without waiting: the notice has been delivered by the time the setter returns.
    const auto notices = recorder->of<AssistantEvent::Notice>();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].text.startsWith("Couldn't save the web access setting: ")) << notices[0].text.toStdString();
}

TEST_F(BridgeAssistant, ARepoThatCannotBeOpenedThrowsAndFreesTheListenersHandle)
{
    // Doesn't use make, which would put a repo in place; only the script is written, and the
    // constructor gets a folder that doesn't exist.
    folder.put("mock.json", mockScript({}));
    auto& map = FfiConverterTypeAssistantListener::handleMap();
    // The map may hold handles from elsewhere, so the size is compared with this one and not with
    // zero.
    const std::size_t before = map.size();
    EXPECT_THROW(Assistant(QString::fromStdString((folder.path() / "missing").string()), recorder), AgendoError);
    EXPECT_EQ(map.size(), before);
    // Only the fixture still owns the recorder, so the failed construction kept no reference to
    // it.
    EXPECT_EQ(recorder.use_count(), 1);
}

TEST_F(BridgeAssistant, DroppingTheWrapperAfterARunFreesTheAssistantAndItsListener)
{
    auto& map = FfiConverterTypeAssistantListener::handleMap();
    const std::size_t before = map.size();
    auto assistant = make({"bye"});
    EXPECT_EQ(map.size(), before + 1);
    assistant->send("Hi");
    ASSERT_TRUE(recorder->waitForFinished());

    // This was the only owner, so the wrapper is destroyed here; the map is checked at once,
    // without waiting for another thread.
    assistant.reset();
    EXPECT_EQ(map.size(), before) << "the core released its proxy with the assistant";
    EXPECT_EQ(recorder.use_count(), 1);
}

TEST(BridgeAssistantTexts, TheSettingsPaneTextsComeFromTheCore)
{
    agendo::test::TempFolder config;
    agendo::test::ScopedEnv configDir("AGENDO_SCOUTRY_CONFIG_DIR", config.path().string());
    EXPECT_EQ(defaultExpandInstruction(), "Expand this spec. Ask any questions in an interactive manner to clarify.");
    const QString explanation = autoModelExplanation();
    EXPECT_TRUE(explanation.startsWith("Auto picks between the newest Claude Sonnet model")) << explanation.toStdString();
    // At the mock's prices this formula would give 0.000006 for the Claude model, (3 × 0.000003 +
    // 0.000015) / 4, and 0.0000045 for the GPT one.
    EXPECT_TRUE(explanation.contains("(3 × prompt price + 1 × completion price) / 4")) << explanation.toStdString();
}
