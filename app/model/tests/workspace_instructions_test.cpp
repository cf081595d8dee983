#include "model/document.h"
#include "workspace_fixtures.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

qsizetype occurrences(const std::string& text, std::string_view part)
{
    qsizetype count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The user broke the managed block's begin marker in the open AGENTS.md, the
// autosave wrote that, and they typed on: the next refresh's upkeep reaches the
// file through the document, with the typing, and asks nothing; the one block
// it adds settles the file, so later refreshes add none.
TEST(WorkspaceInstructions, TheUpkeepOfAnOpenAgentsFileGoesThroughItsDocument)
{
    WorkspaceFixture fixture;
    std::unique_ptr<Workspace> workspace = fixture.open();
    workspace->stopWatching();
    const auto agents = fixture.repoFolder().path() / "plans/AGENTS.md";
    Document* document = workspace->open("plans/AGENTS.md", true);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->text().startsWith("<!-- agendo:begin"));

    document->setText(document->text().mid(4) + "Our note.\n");
    ASSERT_TRUE(document->save());
    document->setText(document->text() + "Typed since.\n");
    for (int refresh = 0; refresh < 2; ++refresh) {
        workspace->refresh();
        ASSERT_TRUE(waitFor(*workspace, &Workspace::refreshed));
    }

    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty()) << "a question blamed another program";
    const std::string onDisk = agendo::test::slurp(agents);
    EXPECT_TRUE(onDisk == document->text().toStdString()) << "the file isn't what the document shows";
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(occurrences(onDisk, "<!-- agendo:begin"), 1);
    EXPECT_TRUE(onDisk.starts_with("<!-- agendo:begin"));
    EXPECT_TRUE(onDisk.ends_with("Our note.\nTyped since.\n"));
    ASSERT_TRUE(document->save());
    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
}

}  // namespace
}  // namespace agendo::ui::test
