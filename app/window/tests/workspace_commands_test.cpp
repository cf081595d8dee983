/*
 * Runs the repo's menu commands against real files in a temporary folder and checks the documents,
 * the editor and the disk afterwards. Dialog answers are scripted before a command is triggered,
 * and status messages and autosaving run on the manual clock, so five seconds pass without
 * waiting. Reading the repo does happen on workers, in real time: a test waits for the refreshes
 * before it looks at anything that depends on them.
 */
#include "editor/editor_controller.h"
#include "editor/editor_status.h"
#include "editor/markdown_text_view.h"
#include "model/document.h"
#include "model/workspace.h"
#include "window_fixtures.h"

#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// Searches the entries of each top menu, not their submenus, and returns the first exact match.
// Titles that change with the repo's state must be asked for as they read at that moment; the
// returned action can be kept and checked after its title has changed.
QAction* menuAction(WorkspaceWindowController& window, const QString& text)
{
    for (QAction* menu : window.menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == text) return action;
        }
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
}

// Which of the commands that depend on the repo's state are enabled.
std::map<QString, bool> enabledStates(WorkspaceWindowController& window)
{
    std::map<QString, bool> states;
    for (const char* title : {"New Item\u2026", "Attach Files\u2026", "Assign Missing IDs in Folder", "Fix Duplicate IDs",
                              "New spec.md", "Move plans to .plans"}) {
        states[QString::fromUtf8(title)] = menuAction(window, QString::fromUtf8(title))->isEnabled();
    }
    return states;
}

TEST(WorkspaceCommands, NewItemOpensWithTheCaretInItsSummaryConfirmsFiveSecondsAndAutosavesTyping)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root());
    ASSERT_TRUE(waitForRefreshes(window.workspace()));
    // Must come before the trigger, because the dialog asks during it and takes the answer
    // prepared here.
    fixture.dialogs().answerNewItem(NewItemChoice{"Crash on start", ItemType::bug});
    menuAction(window, "New Item\u2026")->trigger();

    Document* document = window.selectedDocument();
    ASSERT_TRUE(document && window.selectedEditor());
    // The repo had no .plans folder, so the command had to create one before it could put the item
    // there.
    EXPECT_TRUE(document->path().startsWith(".plans/")) << document->path().toStdString();
    MarkdownTextView& view = window.selectedEditor()->textView();
    const QString summary = "## Summary\n\n";
    ASSERT_GE(view.toPlainText().indexOf(summary), 0);
    // The caret belongs behind the heading and its blank line, 12 characters after the heading
    // starts, so that typing fills the summary at once.
    EXPECT_EQ(view.textCursor().position(), view.toPlainText().indexOf(summary) + summary.size());
    EXPECT_FALSE(document->pendingSelection()) << "the editor took it";

    // The Set Up notice reaches the new item's status bar, although no document was selected before.
    EditorStatus& status = window.selectedEditor()->status();
    EXPECT_EQ(status.message(), "This repo had no .plans folder, so Set Up created spec.md and .plans/ first.");
    // The message lasts exactly 5,000 ms: it is still there after 4,999 and gone one millisecond
    // later.
    fixture.clock().advance(std::chrono::milliseconds(4'999));
    EXPECT_TRUE(status.hasMessage());
    fixture.clock().advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(status.hasMessage());

    QTest::keyClicks(&view, "It crashes.");
    // Saving is due once the delay has passed on the manual clock, so the file can be read right
    // after this.
    fixture.clock().advance(Document::autosaveDelay);
    const std::string onDisk = agendo::test::slurp(repo.folder.path() / document->path().toStdString());
    EXPECT_NE(onDisk.find("## Summary\n\nIt crashes."), std::string::npos) << onDisk;
}

TEST(WorkspaceCommands, AnInsertionAtTheCaretReplacesTheSelectionAsOneUndoStep)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root(), "notes/idea.md");
    MarkdownTextView& view = window.selectedEditor()->textView();
    QTextCursor selection = view.textCursor();
    // In "# An idea" the word starts at position 5, so 5 to 7 covers "id" and leaves "ea" behind.
    selection.setPosition(5);
    selection.setPosition(7, QTextCursor::KeepAnchor);  // "id"
    view.setTextCursor(selection);

    window.selectedDocument()->insertAtCaret("[x](x.png)");
    EXPECT_EQ(view.toPlainText(), "# An [x](x.png)ea\n");
    // The ten inserted characters start at 5, which puts the caret at 15, right behind them.
    EXPECT_EQ(view.textCursor().position(), 15);
    EXPECT_EQ(window.selectedDocument()->text(), view.toPlainText()) << "the document learns the insertion";
    EXPECT_TRUE(window.selectedDocument()->isDirty());
    view.undo();
    // A single undo brings back the selected text too, so removing it and inserting the new text
    // form one step.
    EXPECT_EQ(view.toPlainText(), "# An idea\n");
}

TEST(WorkspaceCommands, EachCommandIsEnabledOnlyWhileItApplies)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root());
    ASSERT_TRUE(waitForRefreshes(window.workspace()));
    // The title names what is still to be created. This repo has its spec, so only the plans are
    // listed.
    QAction* setUp = menuAction(window, "Set Up Repo (plans)");
    ASSERT_TRUE(setUp);
    EXPECT_TRUE(setUp->isEnabled()) << "the repo has a spec but no agendo folder";
    // The whole map is compared, so a command that is enabled without reason fails the test just
    // like one that is missing.
    EXPECT_EQ(enabledStates(window), (std::map<QString, bool>{{"New Item\u2026", true},
                                                              {"Attach Files\u2026", false},
                                                              {"Assign Missing IDs in Folder", false},
                                                              {"Fix Duplicate IDs", false},
                                                              {"New spec.md", false},
                                                              {"Move plans to .plans", false}}));

    setUp->trigger();
    ASSERT_TRUE(waitForRefreshes(window.workspace()));
    // There is nothing left to set up, so the command turns itself off.
    EXPECT_FALSE(setUp->isEnabled());
    EXPECT_FALSE(menuAction(window, "Attach Files\u2026")->isEnabled()) << "no document yet";
    ASSERT_TRUE(window.openDocument("spec.md"));
    EXPECT_EQ(enabledStates(window), (std::map<QString, bool>{{"New Item\u2026", true},
                                                              {"Attach Files\u2026", true},
                                                              {"Assign Missing IDs in Folder", true},
                                                              {"Fix Duplicate IDs", false},
                                                              {"New spec.md", false},
                                                              {"Move plans to .plans", false}}));

    window.selectedDocument()->setInReview(true);
    EXPECT_FALSE(menuAction(window, "Attach Files\u2026")->isEnabled()) << "a document in review can't take files";

    // Two files with the same id are what makes the fix apply. The refresh is asked for directly,
    // so the test does not depend on when the file watcher notices them.
    repo.folder.put(".plans/features/a.md", "---\nid: FEAT-0007\ntype: feature\ntitle: A\ncreated: 2024-01-01\n---\n");
    repo.folder.put(".plans/features/b.md", "---\nid: FEAT-0007\ntype: feature\ntitle: B\ncreated: 2024-06-01\n---\n");
    window.workspace().refresh();
    ASSERT_TRUE(waitForRefreshes(window.workspace()));
    QAction* fix = menuAction(window, "Fix Duplicate IDs");
    EXPECT_TRUE(fix->isEnabled());
    fix->trigger();
    // The ids are read again on a worker.
    ASSERT_TRUE(waitForRefreshes(window.workspace()));
    EXPECT_FALSE(fix->isEnabled());
}

TEST(WorkspaceCommands, ALegacyPlansFolderMovesFromTheMenuAndAnOldSessionFindsItsFilesThere)
{
    WindowFixture fixture;
    TestRepo repo;
    repo.folder.put("plans/x/README.md", "# X\n");
    // A session as it would have been saved before the move, with the folder and the tab still
    // under "plans".
    WindowSession stored;
    stored.root = repo.root();
    stored.selectedFolder = "plans";
    stored.tabs = {"plans/x/README.md"};
    {
        WorkspaceWindowController& window = *fixture.open(repo.root());
        ASSERT_TRUE(waitForRefreshes(window.workspace()));
        QAction* move = menuAction(window, "Move plans to .plans");
        ASSERT_TRUE(move->isEnabled());
        move->trigger();
        ASSERT_TRUE(waitForRefreshes(window.workspace()));
        // Checked on disk, because a disabled command alone would not show that the files arrived.
        EXPECT_TRUE(std::filesystem::exists(repo.folder.path() / ".plans/x/README.md"));
        EXPECT_FALSE(move->isEnabled());
    }

    fixture.closeWindows();
    WorkspaceWindowController& restored = *fixture.open(repo.root());
    // Both stored paths point to a folder that no longer exists. "plans/x/README.md" has to be
    // found as ".plans/x/README.md", and the selected folder has to follow in the same way.
    restored.restore(stored);
    ASSERT_TRUE(restored.selectedDocument());
    EXPECT_EQ(restored.selectedDocument()->path(), ".plans/x/README.md");
    EXPECT_EQ(restored.workspace().selectedFolder(), ".plans");
}

// Set Up opens the spec it made, whose editor shows the confirmation for as long as any
// message there, also once the repo was read again.
TEST(WorkspaceCommands, SetUpsConfirmationStaysInTheNewSpecsStatusBarForFiveSeconds)
{
    WindowFixture fixture;
    TestRepo repo;
    // TestRepo always writes a spec, so it is removed before the window opens; the command's title
    // then lists spec.md as well.
    std::filesystem::remove(repo.folder.path() / "spec.md");
    WorkspaceWindowController& window = *fixture.open(repo.root());
    ASSERT_TRUE(waitForRefreshes(window.workspace()));
    QAction* setUp = menuAction(window, "Set Up Repo (spec.md and plans)");
    ASSERT_TRUE(setUp && setUp->isEnabled());

    // The wait that follows takes real time but does not move the manual clock, so the five
    // seconds of the message have not begun to run down.
    setUp->trigger();
    // The repo watcher's notice of what Set Up wrote, and the refresh it brings.
    ASSERT_TRUE(waitForWatcher(window.workspace()));
    ASSERT_TRUE(window.selectedDocument());
    EXPECT_EQ(window.selectedDocument()->path(), "spec.md");
    EditorStatus& status = window.selectedEditor()->status();
    const QString confirmation = "Created spec.md and .plans/ with features, bugs and tasks folders.";
    EXPECT_EQ(status.message(), confirmation);
    fixture.clock().advance(std::chrono::milliseconds(4'999));
    // Compares the text and not just hasMessage(), so a message that replaced the confirmation
    // after the refresh would be noticed.
    EXPECT_EQ(status.message(), confirmation);
    fixture.clock().advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(status.hasMessage());
}

}  // namespace
}  // namespace agendo::ui::test
