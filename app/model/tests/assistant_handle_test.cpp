// The window's assistant against the scripted mock service: nothing made
// when the workspace opens, the core assistant made on first use and kept,
// its events on the main thread in order, and a failed making tried again.
#include "workspace_fixtures.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

namespace agendo::ui::test {
namespace {

// One model in the list and a single scripted response, whose text is what the streaming test
// expects once its pieces are joined.
const char* const answering = R"({"models":{"data":[
    {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":300,
     "pricing":{"prompt":"0.000003","completion":"0.000015"}}]},
    "responses":[{"text":"Hello there"}]})";

// The member order matters: mock's initialiser reads scripts.path(), and on the way out mock is
// destroyed while the folder still stands.
class AssistantHandleTest : public testing::Test {
protected:
    WorkspaceFixture fixture;
    TempFolder scripts;
    // The variable names a file that does not exist yet; each test puts mock.json there before its
    // first use of the assistant.
    ScopedEnv mock{"AGENDO_SCOUTRY_AI_MOCK", (scripts.path() / "mock.json").string()};
};

TEST_F(AssistantHandleTest, TheWorkspaceMakesItsAssistantOnFirstUseAndKeepsIt)
{
    scripts.put("mock.json", answering);
    auto& listeners = FfiConverterTypeAssistantListener::handleMap();
    // The map is reached through a static call and may hold other listeners, so the test compares
    // with this count rather than with zero.
    const std::size_t before = listeners.size();
    auto workspace = fixture.open();
    EXPECT_FALSE(workspace->assistantHandle().isCreated());
    EXPECT_EQ(listeners.size(), before) << "no core assistant at open";

    Assistant& first = workspace->assistantHandle().assistant();
    EXPECT_TRUE(workspace->assistantHandle().isCreated());
    EXPECT_EQ(&workspace->assistantHandle().assistant(), &first);
    EXPECT_EQ(listeners.size(), before + 1);

    workspace.reset();
    EXPECT_EQ(listeners.size(), before) << "closing the window released the core assistant";
}

TEST_F(AssistantHandleTest, EventsArriveOnTheMainThreadInOrder)
{
    scripts.put("mock.json", answering);
    AssistantHandle handle(fixture.root());
    QList<AssistantEvent> events;
    // With no context object Qt calls the lambda directly in the emitting thread, so an event
    // emitted from a worker would fail the thread check.
    QObject::connect(&handle, &AssistantHandle::eventArrived, [&](const AssistantEvent& event) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        events.append(event);
    });
    QSignalSpy arrived(&handle, &AssistantHandle::eventArrived);

    handle.assistant().send("Hi");
    // The last event is checked before each wait, so a Finished that has already arrived is not
    // waited for; a silent service ends the test after workerLimitMs.
    while (events.isEmpty() || !std::holds_alternative<AssistantEvent::Finished>(events.back().value))
        ASSERT_TRUE(arrived.wait(workerLimitMs));

    EXPECT_EQ(std::get<AssistantEvent::Started>(events.front().value).action, "chat");
    QString streamed;
    for (const AssistantEvent& event : events)
        if (const auto* delta = std::get_if<AssistantEvent::TextDelta>(&event.value)) streamed += delta->text;
    EXPECT_EQ(streamed, "Hello there");
}

TEST_F(AssistantHandleTest, AnAssistantThatCannotBeMadeIsTriedAgainOnTheNextUse)
{
    scripts.put("mock.json", "{ not json");
    AssistantHandle handle(fixture.root());
    EXPECT_THROW(handle.assistant(), AgendoError);
    EXPECT_FALSE(handle.isCreated());

    // The same handle is used again, so a failure it remembered would show here.
    scripts.put("mock.json", answering);
    EXPECT_NO_THROW(handle.assistant());
    EXPECT_TRUE(handle.isCreated());
}

}  // namespace
}  // namespace agendo::ui::test
