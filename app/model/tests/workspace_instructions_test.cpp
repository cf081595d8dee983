#include "model/document.h"
#include "model/item_creation.h"
#include "workspace_fixtures.h"

#include <gtest/gtest.h>

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>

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
        document = workspace->open("plans/AGENTS.md", true);
        ASSERT_TRUE(document);
    }

    WorkspaceFixture fixture;
    std::unique_ptr<Workspace> workspace = fixture.openUnwatched();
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
        ASSERT_TRUE(refreshAndWait(*workspace));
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

// The user changes the kind of the folder whose AGENTS.md is open with unsaved typing: the new
// block goes in through the document, the typing with it, and nothing is written behind it, so
// the document's next save finds its file as it left it and asks nothing.
TEST_F(WorkspaceInstructions, ChangingTheFolderKindGoesThroughTheOpenAgentsFile)
{
    document->setText(document->text() + "Typed since.\n");
    const QString expected = agentsText(document->text(), FolderKind::mixed);
    ASSERT_NE(expected, document->text());

    EXPECT_EQ(workspace->setFolderKind("plans", FolderKind::mixed).kind, FolderKind::mixed);
    document->setText(document->text() + "And after.\n");
    ASSERT_TRUE(document->save());

    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty()) << "a question blamed another program";
    EXPECT_EQ(agendo::test::slurp(agents), (expected + "And after.\n").toStdString());
}

// The user broke the block of the open AGENTS.md, unsaved, and another program broke it on disk:
// the upkeep takes a new block into the document, whose save asks about that change, and writes
// nothing behind it, so the file is what the user chose to keep and no second question comes.
TEST_F(WorkspaceInstructions, TheUpkeepWritesNothingBehindADocumentWhoseFileChangedOutside)
{
    document->setText(document->text().mid(4) + "Typed since.\n");
    const std::string outside = "# Their notes\n" + agendo::test::slurp(agents).substr(4);
    fixture.repoFolder().put("plans/AGENTS.md", outside);
    fixture.dialogs().answerAlert(1);  // Load from Disk

    EXPECT_TRUE(workspace->writeInstructions("plans"));

    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(fixture.dialogs().shownAlerts().front().message, "\u201Cplans/AGENTS.md\u201D changed on disk");
    EXPECT_EQ(agendo::test::slurp(agents), outside);
    EXPECT_EQ(document->text().toStdString(), outside);
    ASSERT_TRUE(document->save());
    EXPECT_EQ(fixture.dialogs().shownAlerts().size(), 1);
}

// The user typed inside the block of the open AGENTS.md, unsaved, and another program broke its
// begin marker on disk. Renewing the block would leave nothing unsaved, and the document would
// then take the other program's text without a question: the refreshes' upkeep leaves both the
// typing and the file alone, and the user's save asks about the change.
TEST_F(WorkspaceInstructions, TheUpkeepLeavesTypingInTheBlockOverAnOutsideChangeToTheUsersSave)
{
    const qsizetype blockLine = document->text().indexOf(u'\n') + 1;
    ASSERT_GT(blockLine, 0);
    const QString typed = document->text().insert(blockLine, "next\n");
    document->setText(typed);
    const std::string outside = agendo::test::slurp(agents).substr(4);
    fixture.repoFolder().put("plans/AGENTS.md", outside);

    for (int refresh = 0; refresh < 2; ++refresh) {
        ASSERT_TRUE(refreshAndWait(*workspace));
    }

    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
    EXPECT_TRUE(document->text() == typed) << "the typing was replaced";
    EXPECT_TRUE(document->isDirty());
    EXPECT_TRUE(agendo::test::slurp(agents) == outside) << "the file was written behind the document";
    fixture.dialogs().answerAlert(0);  // Keep Mine
    ASSERT_TRUE(document->save());
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(fixture.dialogs().shownAlerts().front().message, "\u201Cplans/AGENTS.md\u201D changed on disk");
    EXPECT_TRUE(agendo::test::slurp(agents) == typed.toStdString()) << "the file isn't what the user kept";
}

// Another program put a note above a broken block of the open, clean AGENTS.md
// before the document looked at the file: the upkeep keeps the note and asks nothing.
TEST_F(WorkspaceInstructions, TheUpkeepThroughACleanDocumentKeepsAnOutsideChange)
{
    const std::string outside = "# Our notes\n\n" + agendo::test::slurp(agents).substr(4);
    fixture.repoFolder().put("plans/AGENTS.md", outside);

    ASSERT_TRUE(refreshAndWait(*workspace));

    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
    const std::string onDisk = agendo::test::slurp(agents);
    EXPECT_NE(onDisk.find("# Our notes\n"), std::string::npos) << onDisk;
    EXPECT_EQ(occurrences(onDisk, "<!-- agendo:begin"), 1);
    EXPECT_TRUE(onDisk == document->text().toStdString()) << "the file isn't what the document shows";
    EXPECT_FALSE(document->isDirty());
}

// The user broke the block of the open AGENTS.md of the folder new features go in, the autosave
// wrote that, and they typed on; a new item there brings the instructions up to date through the
// document: nothing is written behind it, no question blames another program, the typing stays.
TEST(WorkspaceNewItemInstructions, ANewItemBringsAnOpenAgentsFileUpToDateThroughItsDocument)
{
    WorkspaceFixture fixture;
    fixture.repoFolder().put("plans/features/.agendo.toml", markerText("features"));
    std::unique_ptr<Workspace> workspace = fixture.openUnwatched();
    const std::filesystem::path agents = fixture.repoFolder().path() / "plans/features/AGENTS.md";
    Document* document = workspace->open("plans/features/AGENTS.md", true);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->text().startsWith("<!-- agendo:begin"));
    document->setText(document->text().mid(4) + "Our note.\n");
    ASSERT_TRUE(document->save());
    document->setText(document->text() + "Typed since.\n");

    fixture.dialogs().answerNewItem(NewItemChoice{"Dark mode", ItemType::feature});
    newItem(*workspace, ItemType::feature, QString("plans/features"));
    ASSERT_TRUE(waitForRefreshes(*workspace));
    ASSERT_EQ(workspace->selectedFolder(), std::optional<QString>("plans/features"));
    ASSERT_TRUE(document->save());

    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty()) << "a question blamed another program";
    const std::string onDisk = agendo::test::slurp(agents);
    EXPECT_TRUE(onDisk == document->text().toStdString()) << "the file isn't what the document shows: " << onDisk;
    EXPECT_EQ(occurrences(onDisk, "<!-- agendo:begin"), 1);
    EXPECT_TRUE(onDisk.starts_with("<!-- agendo:begin"));
    EXPECT_TRUE(onDisk.ends_with("Our note.\nTyped since.\n"));
}

// The user's CLAUDE.md lost its pointer to AGENTS.md, was saved so and typed on; the next
// upkeep (AGENTS.md outdated by an outside change) puts the pointer back through the open
// document, whether or not AGENTS.md is open too.
TEST(WorkspaceClaudeInstructions, TheUpkeepOfAnOpenClaudeFileGoesThroughItsDocument)
{
    for (const bool agentsOpen : {false, true}) {
        SCOPED_TRACE(agentsOpen ? "AGENTS.md open too" : "CLAUDE.md alone open");
        WorkspaceFixture fixture;
        std::unique_ptr<Workspace> workspace = fixture.openUnwatched();
        const std::filesystem::path folder = fixture.repoFolder().path() / "plans";
        if (agentsOpen) {
            ASSERT_TRUE(workspace->open("plans/AGENTS.md", true));
        }
        Document* claude = workspace->open("plans/CLAUDE.md", true);
        ASSERT_TRUE(claude);
        ASSERT_TRUE(claude->text().contains("@AGENTS.md"));
        claude->setText("# Claude notes\n");
        ASSERT_TRUE(claude->save());
        claude->setText(claude->text() + "Typed since.\n");
        fixture.repoFolder().put("plans/AGENTS.md", agendo::test::slurp(folder / "AGENTS.md").substr(4));

        ASSERT_TRUE(refreshAndWait(*workspace));
        ASSERT_TRUE(claude->save());

        EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty()) << "a question blamed another program";
        const std::string onDisk = agendo::test::slurp(folder / "CLAUDE.md");
        EXPECT_TRUE(onDisk == claude->text().toStdString()) << "the file isn't what the document shows: " << onDisk;
        EXPECT_EQ(occurrences(onDisk, "@AGENTS.md"), 1);
        EXPECT_TRUE(onDisk.ends_with("# Claude notes\nTyped since.\n")) << onDisk;
        EXPECT_EQ(occurrences(agendo::test::slurp(folder / "AGENTS.md"), "<!-- agendo:begin"), 1);
    }
}

// A tab opens on the folder's AGENTS.md while a refresh reads the repo and finds the file out of
// date: the refresh's upkeep takes the new block into that tab's document instead of writing the
// file behind it, so the document's next save finds the file as it left it and asks nothing.
TEST(WorkspaceRefreshInstructions, ATabOpenedWhileARefreshReadsTakesItsUpkeepThroughItsDocument)
{
    WorkspaceFixture fixture;
    std::unique_ptr<Workspace> workspace = fixture.open();
    workspace->stopWatching();
    const std::filesystem::path agents = fixture.repoFolder().path() / "plans/AGENTS.md";
    fixture.repoFolder().put("plans/AGENTS.md", agendo::test::slurp(agents).substr(4));

    std::promise<void> reading;
    std::future<void> refreshReading = reading.get_future();
    std::promise<void> opened;
    const std::shared_future<void> tabOpened = opened.get_future().share();
    workspace->setBeforeRefreshRead([&reading, tabOpened] {
        reading.set_value();
        tabOpened.wait();
    });
    workspace->refresh();
    const bool reached = QTest::qWaitFor(
        [&] { return refreshReading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10'000);
    workspace->setBeforeRefreshRead({});
    Document* document = reached ? workspace->open("plans/AGENTS.md", true) : nullptr;
    opened.set_value();
    ASSERT_TRUE(document);
    ASSERT_TRUE(waitFor(*workspace, &Workspace::refreshed));
    document->setText(document->text() + "Typed since.\n");
    ASSERT_TRUE(document->save());

    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty()) << "a question blamed another program";
    const std::string onDisk = agendo::test::slurp(agents);
    EXPECT_TRUE(onDisk == document->text().toStdString()) << "the file isn't what the document shows: " << onDisk;
    EXPECT_EQ(occurrences(onDisk, "<!-- agendo:begin"), 1);
    EXPECT_TRUE(onDisk.ends_with("Typed since.\n")) << onDisk;
}

// AGENTS.md swapped for a link to the user's notes leaves the folder's instructions out of date:
// the refresh's upkeep writes no block into the notes and leaves the link, open in a tab or not.
TEST(WorkspaceLinkedInstructions, TheUpkeepWritesNothingThroughALinkInAgentsPlace)
{
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "AGENTS.md open" : "AGENTS.md not open");
        WorkspaceFixture fixture;
        std::unique_ptr<Workspace> workspace = fixture.openUnwatched();
        const std::filesystem::path agents = fixture.repoFolder().path() / "plans/AGENTS.md";
        const std::filesystem::path notes = fixture.repoFolder().path() / "docs/notes.md";
        ASSERT_TRUE(std::filesystem::is_regular_file(agents));
        if (open) {
            ASSERT_TRUE(workspace->open("plans/AGENTS.md", true));
        }
        std::filesystem::remove(agents);
        std::filesystem::create_symlink("../docs/notes.md", agents);

        ASSERT_TRUE(refreshAndWait(*workspace));

        EXPECT_EQ(agendo::test::slurp(notes), "# Notes\n");
        EXPECT_TRUE(std::filesystem::is_symlink(agents));
        EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
    }
}

// Another program broke the block of the open, clean AGENTS.md with a letter for a letter and put
// the file's date back: the upkeep still takes that change in before it writes the new block.
TEST_F(WorkspaceInstructions, TheUpkeepSeesAnOutsideChangeThatKeptTheSizeAndDate)
{
    struct stat was {};
    ASSERT_EQ(::stat(agents.c_str(), &was), 0);
    std::string outside = agendo::test::slurp(agents);
    outside.replace(0, 5, "<!-x ");
    std::ofstream(agents, std::ios::binary | std::ios::trunc) << outside;
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, agents.c_str(), times, 0), 0);

    ASSERT_TRUE(refreshAndWait(*workspace));

    const std::string onDisk = agendo::test::slurp(agents);
    EXPECT_TRUE(onDisk.ends_with(outside)) << onDisk;
    EXPECT_TRUE(onDisk == document->text().toStdString()) << "the file isn't what the document shows";
    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
}

}  // namespace
}  // namespace agendo::ui::test
