/*
 * Drives the New Folder and New Item commands with prepared dialog answers, then checks the
 * message shown, the selection, the files on disk and what the prompt was given. The prompts'
 * wording comes from free functions fed with the recorded prompt's target and allowed types, so
 * the texts are tested without a window. A created folder or item ends up selected, while a
 * refused name or a cancelled prompt leaves no confirmation behind.
 */
#include "model/creation_prompts.h"
#include "model/item_creation.h"
#include "operation_fixtures.h"

namespace agendo::ui::test {
namespace {

using ItemCreationTest = OperationTest;

TEST_F(ItemCreationTest, NewFolderConfirmsWhatWasCreatedAndSelectsIt)
{
    // One folder of a fixed kind and one without a kind but with sub-folders. The message names
    // the kind in the first case and the sub-folders in the second.
    const struct {
        NewFolderChoice choice;
        const char* message;
        const char* selected;
    } cases[] = {
        {{"notes", FolderKind::tasks, false}, "Created \u201Cnotes\u201D (tasks) and agent instructions.", "notes"},
        {{"work2", std::nullopt, true},
         "Created \u201Cwork2\u201D with plans and bugs and tasks sub-folders and agent instructions.", "work2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        fixture.dialogs().answerNewFolder(test.choice);
        newFolder(*workspace, std::nullopt);
        EXPECT_EQ(lastFlash(), test.message);
        EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>(test.selected));
        // The selection is set at once, but the new folder is looked up only after the workspace
        // has settled, when its folder list has caught up.
        ASSERT_TRUE(settled());
        EXPECT_NE(workspace->folder(QString(test.selected)), nullptr);
    }
    // The sub-folders choice is remembered for the next prompt; the last case left it on.
    EXPECT_EQ(fixture.settings().defaults().boolValue("newFolder.subfolders"), true);
}

TEST_F(ItemCreationTest, NewFolderInsideAParentAndItsRefusals)
{
    // A slash would make this a path of two folders, so the name is refused with an error instead
    // of being created in part.
    fixture.dialogs().answerNewFolder(NewFolderChoice{"a/b", std::nullopt, false});
    newFolder(*workspace, QString("docs"));
    EXPECT_EQ(fixture.dialogs().shownNewFolders().last().parent, std::optional<QString>("docs"));
    EXPECT_EQ(workspace->lastError(), "\u201Ca/b\u201D can't be used as a folder name.");
    EXPECT_TRUE(flashed().isEmpty());

    fixture.dialogs().answerNewFolder(std::nullopt);
    newFolder(*workspace, std::nullopt);
    EXPECT_TRUE(flashed().isEmpty());
    EXPECT_EQ(fixture.settings().defaults().boolValue("newFolder.subfolders"), false);
}

TEST_F(ItemCreationTest, NewItemWithoutPlansRunsSetUpAndPutsTheCaretInTheSummary)
{
    // Without these two folders the repo has no place for items left. The rescan makes the
    // workspace see that, so the prompt gets no target and Set Up has to run.
    std::filesystem::remove_all(fixture.repoFolder().path() / "plans");
    std::filesystem::remove_all(fixture.repoFolder().path() / "work");
    rescan();
    fixture.dialogs().answerNewItem(NewItemChoice{"Dark mode", ItemType::feature});
    newItem(*workspace, std::nullopt, std::nullopt);

    const NewItemPrompt& asked = fixture.dialogs().shownNewItems().last();
    EXPECT_EQ(asked.target, std::nullopt);
    EXPECT_EQ(asked.allowed, allItemTypes());
    EXPECT_EQ(newItemMessage(asked.allowed), "New Item");
    EXPECT_EQ(newItemInformativeText(asked.target),
              "In the matching folder of .plans/. It gets a new id (like FEAT-sweet-salmon-46TF) and its own folder "
              "for images and attachments.");

    EXPECT_EQ(lastFlash(), "This repo had no .plans folder, so Set Up created spec.md and .plans/ first.");
    Document* document = workspace->selected();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->path().startsWith(".plans/"));
    EXPECT_EQ(document->title(), "Dark mode");
    const qsizetype summary = document->text().indexOf("## Summary\n\n");
    ASSERT_GE(summary, 0);
    // The heading is 10 characters and its two line breaks make 12, so the caret lands right after
    // the blank line, where the summary is typed.
    EXPECT_EQ(document->pendingSelection(), summary + 12);
    ASSERT_TRUE(workspace->selectedFolder());
    // The slash keeps a sibling folder whose name merely starts the same from passing.
    EXPECT_TRUE(document->path().startsWith(*workspace->selectedFolder() + "/"));
}

// The selected folder is the legacy top-level plans; the selected document
// lies beside a component's own .plans, which wins.
TEST_F(ItemCreationTest, NewItemOfAGivenTypeGoesWhereTheSelectedDocumentIs)
{
    fixture.repoFolder().put("app/.plans/.agendo.toml", markerText("mixed"));
    fixture.repoFolder().put("app/notes.md", "# Notes\n");
    rescan();
    workspace->open("app/notes.md", true);
    fixture.dialogs().answerNewItem(NewItemChoice{"Crash on quit", ItemType::bug});
    newItem(*workspace, ItemType::bug, std::nullopt);

    const NewItemPrompt& asked = fixture.dialogs().shownNewItems().last();
    // Only app/.plans was made above; the bug type picks the bugs folder in it, and the prompt
    // names that folder before the item exists.
    EXPECT_EQ(asked.target, std::optional<QString>("app/.plans/bugs"));
    EXPECT_EQ(asked.allowed, QList<ItemType>{ItemType::bug});
    EXPECT_EQ(newItemMessage(asked.allowed), "New Bug");
    EXPECT_EQ(newItemTitlePlaceholder(asked.allowed), "What goes wrong, e.g. Crash when saving an empty file");
    ASSERT_NE(workspace->selected(), nullptr);
    EXPECT_TRUE(workspace->selected()->path().startsWith("app/.plans/bugs/"));
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>("app/.plans/bugs"));
    EXPECT_TRUE(flashed().isEmpty());
}

TEST_F(ItemCreationTest, CancellingNewItemCreatesNothing)
{
    // Comparing the whole repo folder also catches a stray folder or marker, not just a new item
    // file.
    const auto before = agendo::test::snapshot(fixture.repoFolder().path());
    fixture.dialogs().answerNewItem(std::nullopt);
    newItem(*workspace, std::nullopt, QString("plans"));
    EXPECT_EQ(agendo::test::snapshot(fixture.repoFolder().path()), before);
    EXPECT_TRUE(workspace->tabs().isEmpty());
}

}  // namespace
}  // namespace agendo::ui::test
