// The quick-action bar tops the sidebar pane and the assistant panel fills
// the assistant pane: a pressed quick action opens the pane, and its
// request's rows arrive in the panel's transcript. Against the scripted mock
// service.
#include "assistant/panel/assistant_panel_view.h"
#include "assistant/panel/entry_view.h"
#include "assistant/panel/reply_view.h"
#include "assistant/panel/transcript_view.h"
#include "model/assistant/assistant_model.h"
#include "model/workspace.h"
#include "window_fixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// Follows one request from the button to the finished reply, with the scripted answer standing in
// for the service.
TEST(AssistantPane, AQuickActionOpensThePaneWithItsRequestAndTheReply)
{
    TempFolder scripts{"scripts"};
    // Set before the fixture is built, and destroyed after it, so the window lives wholly within
    // the mock's settings. The script offers one model and one reply.
    ScopedEnv mock{"AGENDO_SCOUTRY_AI_MOCK", scripts.put("mock.json", R"({"models":{"data":[
        {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":300,
         "pricing":{"prompt":"0.000003","completion":"0.000015"}}]},
        "responses":[{"text":"Filled in."}]})").string()};
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    auto* complete = window->findChild<QToolButton*>(QStringLiteral("quick:complete"));
    auto* panel = window->findChild<AssistantPanelView*>();
    // Both are used through their pointers below, so the test stops here if either is missing.
    ASSERT_TRUE(complete && panel);
    EXPECT_EQ(complete->accessibleName(), QStringLiteral("Complete with AI"));
    EXPECT_FALSE(window->chatVisible());

    complete->click();
    EXPECT_TRUE(window->chatVisible());
    EXPECT_TRUE(panel->transcript().isVisible());
    AssistantModel& assistant = window->assistant();
    // The loop tests the state before it waits, so a request that has already finished doesn't
    // wait for a signal that won't come. Each wait is bounded, and a timeout ends the test.
    QSignalSpy running(&assistant, &AssistantModel::isRunningChanged);
    while (assistant.isRunning()) ASSERT_TRUE(running.wait(workerLimitMs));
    const std::vector<EntryView*>& rows = panel->transcript().rows();
    // One row for the request and one for its reply; the exact count is asserted before the rows
    // are indexed.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->findChild<QLabel*>()->text(), QStringLiteral("Complete with AI: The spec"));
    auto* reply = rows[1]->findChild<ReplyView*>();
    ASSERT_TRUE(reply);
    // The reply draws its text on the fixture's clock, so that clock is moved on by one render
    // interval before the text is read.
    fixture.clock().advance(ReplyView::renderInterval);
    EXPECT_EQ(reply->toPlainText(), QStringLiteral("Filled in."));
}

// Puts an error entry straight into the transcript, so no request and no scripted service are
// needed.
TEST(AssistantPane, OpenSettingsOnAKeyErrorAsksTheApplicationForTheAISettings)
{
    WindowFixture fixture;
    int shown = 0;
    // Set before the window is opened; the counter shows that the hook is called and how often.
    fixture.hooks().showAiSettings = [&shown] { ++shown; };
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root());
    AssistantEntry rejected;
    rejected.kind = AssistantEntry::Kind::error;
    rejected.text = QStringLiteral("The key was rejected.");
    rejected.error = AiErrorInfo{AiErrorKind::keyRejected, rejected.text, false, {}};
    window->assistant().transcript().append(rejected);
    // Looked for only once the error entry is in the transcript, as the button is offered for that
    // error.
    auto* settings = window->findChild<QPushButton*>(QStringLiteral("openSettings"));
    ASSERT_TRUE(settings);
    settings->click();
    // Exactly one call is expected, so a click wired up twice would fail too.
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace agendo::ui::test
