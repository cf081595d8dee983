// Until the views exist, the quick-action bar tops the sidebar pane and the
// assistant pane lists the transcript: a pressed quick action opens the pane
// and its request's rows arrive there. Against the scripted mock service.
#include "assistant/assistant_model.h"
#include "model/workspace.h"
#include "window_fixtures.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(AssistantPane, AQuickActionOpensThePaneWithItsRequestAndTheReply)
{
    TempFolder scripts{"scripts"};
    ScopedEnv mock{"AGENDO_SCOUTRY_AI_MOCK", scripts.put("mock.json", R"({"models":{"data":[
        {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":300,
         "pricing":{"prompt":"0.000003","completion":"0.000015"}}]},
        "responses":[{"text":"Filled in."}]})").string()};
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    auto* complete = window->findChild<QToolButton*>(QStringLiteral("quick:complete"));
    auto* rows = window->findChild<QListView*>(QStringLiteral("transcript"));
    ASSERT_TRUE(complete && rows);
    EXPECT_EQ(complete->accessibleName(), QStringLiteral("Complete with AI"));
    EXPECT_FALSE(window->chatVisible());

    complete->click();
    EXPECT_TRUE(window->chatVisible());
    EXPECT_TRUE(rows->isVisible());
    AssistantModel& chat = window->chat();
    QSignalSpy running(&chat, &AssistantModel::isRunningChanged);
    while (chat.isRunning()) ASSERT_TRUE(running.wait(10'000));
    ASSERT_EQ(rows->model()->rowCount(), 2);
    EXPECT_EQ(rows->model()->index(0, 0).data().toString(), QStringLiteral("Complete with AI: The spec"));
    EXPECT_EQ(rows->model()->index(1, 0).data().toString(), QStringLiteral("Filled in."));
}

}  // namespace
}  // namespace agendo::ui::test
