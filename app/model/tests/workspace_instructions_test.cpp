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

// plans/AGENTS.md open in a tab, the repo not watched: each test says when a refresh comes.
struct WorkspaceInstructions : ::testing::Test {
    void SetUp() override
    {
        workspace->stopWatching();
        document = workspace->open("plans/AGENTS.md", true);
        ASSERT_TRUE(document);
    }

    WorkspaceFixture fixture;
    std::unique_ptr<Workspace> workspace = fixture.open();
    const std::filesystem::path agents = fixture.repoFolder().path() / "plans/AGENTS.md";
    Document* document = nullptr;
};

// The user broke the managed block's begin marker in the open AGENTS.md, the
// autosave wrote that, and they typed on: the next refresh's upkeep reaches the
// file through the document, with the typing, and asks nothing; the one block
// it adds settles the file, so later refreshes add none.
TEST_F(WorkspaceInstructions, TheUpkeepOfAnOpenAgentsFileGoesThroughItsDocument)
{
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

// Another program put a note above a broken block of the open, clean AGENTS.md
// before the document looked at the file: the upkeep keeps the note and asks nothing.
TEST_F(WorkspaceInstructions, TheUpkeepThroughACleanDocumentKeepsAnOutsideChange)
{
    const std::string outside = "# Our notes\n\n" + agendo::test::slurp(agents).substr(4);
    fixture.repoFolder().put("plans/AGENTS.md", outside);

    workspace->refresh();
    ASSERT_TRUE(waitFor(*workspace, &Workspace::refreshed));

    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
    const std::string onDisk = agendo::test::slurp(agents);
    EXPECT_NE(onDisk.find("# Our notes\n"), std::string::npos) << onDisk;
    EXPECT_EQ(occurrences(onDisk, "<!-- agendo:begin"), 1);
    EXPECT_TRUE(onDisk == document->text().toStdString()) << "the file isn't what the document shows";
    EXPECT_FALSE(document->isDirty());
}

}  // namespace
}  // namespace agendo::ui::test
