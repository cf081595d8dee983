/*
 * Drives whole workspace windows over a small repo on disk and checks what reaches the document,
 * the file, the panes and the dialogs. Every test builds its own WindowFixture and TestRepo, opens
 * a window through the fixture and acts on it as a user would, with keys, drops and menus, or
 * through the controller. Autosaves and message time-outs run on the fixture's clock, so they
 * happen when a test advances it, while window activation, page loading and worker results are
 * waited for in real time. Answers to dialogs have to be given before the step that asks, since
 * the question is put and answered inside that step.
 */
#include "editor/editor_controller.h"
#include "model/editor_limits.h"
#include "editor/editor_status.h"
#include "editor/markdown_text_view.h"
#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "preview/preview_controller.h"
#include "model/workspace.h"
#include "views/content/content_area_view.h"
#include "views/content/editor_action_strip.h"
#include "views/content/empty_state_view.h"
#include "views/content/item_header_view.h"
#include "views/content/selected_document_views.h"
#include "views/content/status_bar_view.h"
#include "views/find/find_bar_model.h"
#include "views/find/find_bar_view.h"
#include "kit/desktop_hooks.h"
#include "window_fixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace agendo::ui::test {
namespace {

using namespace std::chrono_literals;

using Pane = WorkspaceWindowController::Pane;

// The window on the repo with its spec.md written as `spec` and open.
WorkspaceWindowController* openSpec(WindowFixture& fixture, TestRepo& repo, const char* spec)
{
    // The file has to be on disk before the window opens, because opening is what reads it. The
    // text is passed as a C string, so it would end at a first zero byte.
    repo.folder.put("spec.md", spec);
    return fixture.open(repo.root(), "spec.md");
}

// Follows one edit along its whole way: keys into the view, the dirty flag and the title at once,
// the file when the autosave delay has passed.
TEST(WorkspaceWindow, TypingReachesTheDocumentAndTheAutosaveWritesIt)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    ASSERT_TRUE(window && window->selectedEditor());
    MarkdownTextView& view = window->selectedEditor()->textView();
    EXPECT_EQ(view.toPlainText(), "# The spec\n");
    EXPECT_EQ(window->currentTitle().title, "The spec");

    // The caret goes behind the final line break, so the typed word becomes a second line and the
    // file ends without a break: nothing adds one on saving.
    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, "More.");
    EXPECT_TRUE(window->selectedDocument()->isDirty());
    EXPECT_EQ(window->currentTitle().title, "The spec \u2014 Edited");
    // The native window title has to follow the same change, so it is compared with the joined
    // form of the current title and not with a fixed string.
    EXPECT_EQ(window->windowTitle(), window->currentTitle().joined());

    // Advancing by exactly the delay is enough for the save, which also takes the edited mark off
    // the title again.
    fixture.clock().advance(Document::autosaveDelay);
    EXPECT_EQ(agendo::test::slurp(repo.folder.path() / "spec.md"), "# The spec\nMore.");
    EXPECT_EQ(window->currentTitle().title, "The spec");
}

TEST(WorkspaceWindow, ScreenReadersReadTheEditorByItsDocumentsTitleAsItChanges)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    ASSERT_TRUE(window && window->selectedEditor());
    MarkdownTextView& view = window->selectedEditor()->textView();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(access, nullptr);
    // The interface is queried once and kept: the name read through it later has to follow the
    // document, not the title at the time of the query.
    EXPECT_EQ(access->text(QAccessible::Name), "Editor: The spec");

    view.selectAll();
    QTest::keyClicks(&view, "# Renamed");
    // The title is worked out from the text after a delay of its own, separate from the
    // autosave's, so the new name can be expected once that delay is over.
    fixture.clock().advance(Document::infoDelay);
    EXPECT_EQ(access->text(QAccessible::Name), "Editor: Renamed");
}

// QTextDocument's plain text turns a no-break space into a space and a line separator into a line
// break. Saving text taken that way would change characters the user never touched, so the file is
// compared with both still in it.
TEST(WorkspaceWindow, TypingKeepsNoBreakSpacesAndLineSeparatorsOfTheFile)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = openSpec(fixture, repo, "# The\u00A0spec\u2028end\n");
    ASSERT_TRUE(window && window->selectedEditor());
    MarkdownTextView& view = window->selectedEditor()->textView();
    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, "More.");
    fixture.clock().advance(Document::autosaveDelay);
    EXPECT_EQ(agendo::test::slurp(repo.folder.path() / "spec.md"), "# The\u00A0spec\u2028end\nMore.");
}

// A file with a byte-order mark and CR LF breaks: showing it and leaving it
// writes nothing, and typing at the very start lands after the mark, the new
// line ending as the file's lines do.
TEST(WorkspaceWindow, TypingAtTheStartOfAFileKeepsItsByteOrderMarkAndLineBreaks)
{
    WindowFixture fixture;
    TestRepo repo;
    const std::filesystem::path spec = repo.folder.path() / "spec.md";
    WorkspaceWindowController* window = openSpec(fixture, repo, "\uFEFF# Bom\r\nline\r\n");
    ASSERT_TRUE(window && window->selectedEditor());
    EXPECT_EQ(window->currentTitle().title, "Bom");
    // The stamp is taken after opening and before leaving, so a write caused by showing the file
    // or by switching away from it would make the later stamp differ.
    const std::optional<FileStamp> stamp = readFileStamp(spec);
    ASSERT_TRUE(window->openDocument("notes/idea.md"));
    EXPECT_EQ(readFileStamp(spec), stamp) << "written";

    ASSERT_TRUE(window->openDocument("spec.md"));
    MarkdownTextView& view = window->selectedEditor()->textView();
    view.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&view, "X");
    // Return puts a single break into the editor's text. The expected bytes show it saved as CR
    // LF, like the two breaks already there, with the mark still in front of the typed X.
    QTest::keyClick(&view, Qt::Key_Return);
    fixture.clock().advance(Document::autosaveDelay);
    EXPECT_EQ(agendo::test::slurp(spec), "\uFEFFX\r\n# Bom\r\nline\r\n");
}

// The editor edits the document's own text: after every kind of edit the
// document's text is the one its blocks hold, one copy shared with the editor.
TEST(WorkspaceWindow, EveryEditLeavesTheDocumentWithTheEditorsText)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window =
        openSpec(fixture, repo, "# The\u00A0spec\n\nfirst line\nsecond \U0001F600 line\u2028end\n");
    ASSERT_TRUE(window && window->selectedEditor());
    EditorController& editor = *window->selectedEditor();
    MarkdownTextView& view = editor.textView();
    Document& document = *window->selectedDocument();
    // Positions count UTF-16 units, as QTextCursor does. Setting the start first and then moving
    // with KeepAnchor selects the range; equal ends just place the caret.
    const auto select = [&view](int from, int to) {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    };
    // The edits run in order on the same text, so each builds on the ones before it, and undo and
    // redo act on the replacement above them. That replacement takes positions 2 to 20, which
    // after "xy" went into the heading reach from "The" over the empty line to just before "line",
    // leaving "# one", "two", an empty line and "threeline".
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"type at the end", [&] { view.moveCursor(QTextCursor::End); QTest::keyClicks(&view, "More."); }},
        {"type in the middle", [&] { select(8, 8); QTest::keyClicks(&view, "xy"); }},
        {"new line", [&] { select(3, 3); QTest::keyClick(&view, Qt::Key_Return); }},
        {"join lines", [&] { select(4, 4); QTest::keyClick(&view, Qt::Key_Backspace); }},
        {"delete a surrogate pair", [&] {
            const int emoji = int(editor.text().indexOf(QString::fromUtf8("\U0001F600")));
            // The emoji takes two UTF-16 units, so the caret goes two past its start. One
            // Backspace has to remove both, as half a pair left behind would not be valid text.
            select(emoji + 2, emoji + 2);
            QTest::keyClick(&view, Qt::Key_Backspace);
        }},
        {"replace a selection across lines", [&] { select(2, 20); view.insertPlainText("one\ntwo\n\nthree"); }},
        {"undo", [&] { view.undo(); }},
        {"redo", [&] { view.redo(); }},
        {"delete everything", [&] { view.selectAll(); QTest::keyClick(&view, Qt::Key_Delete); }},
        {"type into the empty text", [&] {
            QTest::keyClicks(&view, "a");
            QTest::keyClick(&view, Qt::Key_Return);
            QTest::keyClicks(&view, "b");
        }},
        {"a long paste", [&] { view.insertPlainText(QString(9000, u'z') + u'\n'); }},
        {"type after it", [&] { QTest::keyClicks(&view, "!"); }},
    };
    // Joins the raw text of the blocks instead of asking for plain text, so no-break spaces and
    // line separators stay as they are and can be compared with the document's.
    const auto blockByBlock = [&view] {
        QStringList lines;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) lines << block.text();
        return lines.join(u'\n');
    };
    for (const auto& [name, edit] : edits) {
        edit();
        EXPECT_EQ(document.text(), blockByBlock()) << name;
        // Compares the addresses of the characters, not the characters: implicitly shared QStrings
        // give the same pointer until one of them is changed. An equal text in a second buffer
        // would pass the check above and fail here.
        EXPECT_EQ(document.text().constData(), editor.text().constData()) << name << ": one copy of the text";
    }
    EXPECT_TRUE(document.isDirty());
}

TEST(WorkspaceWindow, ADocumentReloadedFromDiskReachesTheEditorWithoutMarkingItDirty)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    repo.folder.put("spec.md", "# Rewritten elsewhere\n");
    // Not dirty even for a moment: the reload is not taken back as the user's edit.
    QSignalSpy dirtyChanges(window->selectedDocument(), &Document::dirtyChanged);
    // The call returns whether it reloaded, so the assertion also makes sure the new text was
    // picked up before the view is looked at.
    ASSERT_TRUE(window->selectedDocument()->reloadIfChangedOnDisk());
    EXPECT_EQ(window->selectedEditor()->textView().toPlainText(), "# Rewritten elsewhere\n");
    EXPECT_FALSE(window->selectedDocument()->isDirty());
    EXPECT_EQ(dirtyChanges.count(), 0);
}

TEST(WorkspaceWindow, ADocumentTooLargeForTheEditorShowsANoticeAndKeepsItsBytesUntilItFits)
{
    // One character over the limit for a single line. The CR LF breaks also show that the text is
    // kept as it was read, since the later save has to give back the same bytes.
    const std::string longLine = "# Big\r\n" + std::string(longestEditedLine + 1, 'a') + "\r\n";
    // Goes over the limit for the whole text while its longest line is half that limit. With an
    // even limit L the size is 6 + L/2 + 1 + L/2 + 1, that is L + 8.
    const std::string manyLines = "# Big\n" + std::string(largestEditedText / 2, 'b') + '\n' +
                                  std::string(largestEditedText / 2, 'c') + '\n';
    for (const std::string& bytes : {longLine, manyLines}) {
        WindowFixture fixture;
        TestRepo repo;
        WorkspaceWindowController* window = openSpec(fixture, repo, bytes.c_str());
        ASSERT_TRUE(window && window->selectedEditor());
        MarkdownTextView& view = window->selectedEditor()->textView();
        EXPECT_TRUE(view.toPlainText().startsWith("This document is too large to edit here: "));
        EXPECT_TRUE(view.isReadOnly());
        // Neither counts nor finds in the notice as if it were the document.
        StatusBarView& status = window->contentArea().statusBar();
        const auto countsShown = [&status] {
            const QStringList shown = status.shownTexts();
            return std::any_of(shown.begin(), shown.end(), [](const QString& text) { return text.endsWith(" words"); });
        };
        // Gives a delayed word count the time to turn up; checked at once, its absence would prove
        // nothing. The same second is given after the reload, where the count has to show.
        fixture.clock().advance(1s);
        EXPECT_FALSE(countsShown());
        window->findBar().showFind(false);
        // The notice itself contains the word "document", so a search that ran over the view's
        // text would find a match. Finishing the search first makes sure that the zero is a result
        // and not a search still under way.
        window->findBar().setQuery("document");
        window->findBar().finishSearch();
        EXPECT_EQ(window->findBar().matchCount(), 0) << "the notice's own words";
        EXPECT_EQ(window->contentArea().findBar().counter().text(), FindBarModel::unavailableNotice);

        view.moveCursor(QTextCursor::End);
        // Both ways of putting text at the caret, keys and an insertion asked of the document,
        // have to do nothing while the notice is shown. Otherwise the notice would be taken for
        // the document's text and saved over the file.
        QTest::keyClicks(&view, "typed");
        window->selectedDocument()->insertAtCaret("![](x.png)");
        EXPECT_FALSE(window->selectedDocument()->isDirty());
        // A change the document makes itself is saved whole, the editor taking no part.
        window->selectedDocument()->applyEdit(window->selectedDocument()->text() + "end", "Append");
        EXPECT_TRUE(view.toPlainText().startsWith("This document is too large to edit here: "));
        ASSERT_TRUE(window->selectedDocument()->save());
        // Compares the whole file, so text cut to the editor's limits or changed line breaks would
        // show up, and so would words of the notice.
        EXPECT_EQ(agendo::test::slurp(repo.folder.path() / "spec.md"), bytes + "end");
        // A review also governs whether the view can be typed in, and its end could simply make it
        // writable again. Being too large is a reason of its own and has to outlast it.
        window->selectedDocument()->setInReview(true);
        window->selectedDocument()->setInReview(false);
        EXPECT_TRUE(view.isReadOnly()) << "leaving a review doesn't open the notice to typing";

        // The save above left no unsaved edits, so the smaller file can be taken in by a plain
        // reload. The same view then changes from the notice to the text and becomes writable,
        // without the document being opened anew.
        repo.folder.put("spec.md", "# Small again\n");
        ASSERT_TRUE(window->selectedDocument()->reloadIfChangedOnDisk());
        EXPECT_EQ(view.toPlainText(), "# Small again\n");
        EXPECT_FALSE(view.isReadOnly());
        fixture.clock().advance(1s);
        EXPECT_TRUE(countsShown());
        window->findBar().setQuery("Small");
        EXPECT_FALSE(window->findBar().unavailable());
    }
}

// Checks the way opposite to typing: the document changes its text and the editor takes the change
// over, under the name given to the edit.
TEST(WorkspaceWindow, AnEditTheDocumentMakesForTheUserIsOneUndoStepAndKeepsTheCaret)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "notes/idea.md");
    MarkdownTextView& view = window->selectedEditor()->textView();
    view.moveCursor(QTextCursor::End);
    window->selectedDocument()->applyEdit("# A better idea\n", "Rename");
    EXPECT_EQ(view.toPlainText(), "# A better idea\n");
    // The caret stood at the end of the old text and is expected at the end of the new one,
    // although the lengths may differ. A replacement that reset the cursor would leave it at 0.
    EXPECT_EQ(view.textCursor().position(), view.toPlainText().size());
    EXPECT_EQ(window->selectedEditor()->undoActionName(), "Rename");
    EXPECT_EQ(window->selectedDocument()->text(), "# A better idea\n") << "the editor's copy doesn't come back as typing";
}

// The autosave dates the item: the date goes with the edit, and is not
// added again after an undo, where it would drop the step to redo.
TEST(WorkspaceWindow, UndoAndRedoLastPastTheAutosave)
{
    WindowFixture fixture;
    TestRepo repo;
    const QString original = "---\nid: FEAT-0001\ntitle: Item\nupdated: 2024-01-01\n---\n\n# Item\n";
    // Expected after the save: the typed word and the new date together. Both come from one save
    // and have to go and return with one undo or redo.
    QString edited = original + "More.";
    edited.replace("2024-01-01", "2026-12-01");
    repo.folder.put("notes/item.md", original.toStdString());
    WorkspaceWindowController* window = fixture.open(repo.root(), "notes/item.md");
    ASSERT_TRUE(window && window->selectedEditor());
    EditorController& editor = *window->selectedEditor();
    MarkdownTextView& view = editor.textView();
    const auto onDisk = [&] { return QString::fromStdString(agendo::test::slurp(repo.folder.path() / "notes/item.md")); };

    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, "More.");
    fixture.clock().advance(Document::autosaveDelay);
    EXPECT_EQ(view.toPlainText(), edited);
    EXPECT_EQ(onDisk(), edited);
    // The date is put in by the program, but it must not appear as a named step on top of the
    // typing, or the first undo would take back just the date.
    EXPECT_EQ(editor.undoActionName(), "") << "the typing's step, not a step of its own";

    view.undo();
    EXPECT_EQ(view.toPlainText(), original);
    // Three delays leave room for the undone text to be saved and for any save that might follow
    // from it. A date added here would be a new edit, and a new edit discards what could be
    // redone.
    fixture.clock().advance(3 * Document::autosaveDelay);
    EXPECT_EQ(view.toPlainText(), original) << "the undone edit stays undone";
    EXPECT_EQ(onDisk(), original);
    EXPECT_FALSE(window->selectedDocument()->isDirty());

    view.redo();
    EXPECT_EQ(view.toPlainText(), edited);
    fixture.clock().advance(3 * Document::autosaveDelay);
    EXPECT_EQ(onDisk(), edited);

    // A field edit keeps its name, with the date joined to it.
    view.undo();
    // The copy is needed because QString::replace changes the string it is called on, and the
    // original is compared with once more at the end.
    window->selectedDocument()->applyEdit(QString(original).replace("title: Item", "title: Renamed"), "Rename");
    window->selectedDocument()->save();
    EXPECT_EQ(editor.undoActionName(), "Rename");
    EXPECT_TRUE(onDisk().contains("updated: 2026-12-01"));
    // One undo has to take back both the new title and the date that the save joined to it.
    view.undo();
    EXPECT_EQ(view.toPlainText(), original);
}

// The flags and the splitter sizes describe the same state twice. First the flags are set and the
// sizes checked, then the sizes are set and the flags checked.
TEST(WorkspaceWindow, PanesCollapseInStepWithTheVisibilityFlags)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root());
    QSplitter& panes = window->panes();
    EXPECT_TRUE(window->sidebarVisible());
    EXPECT_FALSE(window->chatVisible());
    EXPECT_GE(panes.sizes()[Pane::sidebarPane], WorkspaceWindowController::sidebarMinimum);
    EXPECT_EQ(panes.sizes()[Pane::chatPane], 0) << "the assistant pane starts collapsed";

    window->setChatVisible(true);
    EXPECT_GE(panes.sizes()[Pane::chatPane], WorkspaceWindowController::chatMinimum);
    window->setSidebarVisible(false);
    EXPECT_EQ(panes.sizes()[Pane::sidebarPane], 0);
    EXPECT_GE(panes.sizes()[Pane::contentPane], WorkspaceWindowController::contentMinimum);

    // Dragging a divider shut or open tells the flags.
    QSignalSpy chatChanges(window, &WorkspaceWindowController::chatVisibleChanged);
    panes.setSizes({0, panes.width(), 0});
    // QSplitter::setSizes doesn't emit splitterMoved, which reports a handle being moved, so the
    // signal is sent by hand with the position and the index of the divider. Without it the flags
    // would not hear of the new sizes.
    emit panes.splitterMoved(panes.width(), 2);
    EXPECT_FALSE(window->chatVisible());
    // One signal for one change: setting the flag from the divider must not come back through the
    // sizes as a second change.
    EXPECT_EQ(chatChanges.count(), 1);
    panes.setSizes({300, panes.width() - 300, 0});
    emit panes.splitterMoved(300, 1);
    EXPECT_TRUE(window->sidebarVisible());
}

TEST(WorkspaceWindow, PaneStatesSurviveASessionSaveAndRestore)
{
    WindowFixture fixture;
    TestRepo repo;
    // The two flags differ in both cases, so a mix-up of the panes would fail. The first case is
    // the reverse of how a new window starts, which shows that the state comes from the session.
    const struct {
        bool sidebar, assistant;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        WorkspaceWindowController* window = fixture.open(repo.root());
        window->setSidebarVisible(c.sidebar);
        window->setChatVisible(c.assistant);
        // Taken while the window is still open; the restored window gets nothing but this value.
        const WindowSession session = window->sessionState(std::nullopt);
        EXPECT_EQ(session.sidebarVisible, c.sidebar);
        EXPECT_EQ(session.chatVisible, c.assistant);
        fixture.closeWindows();

        WorkspaceWindowController* restored = fixture.open(repo.root());
        restored->restore(session);
        EXPECT_EQ(restored->sidebarVisible(), c.sidebar);
        EXPECT_EQ(restored->chatVisible(), c.assistant);
        // The flags alone could be right with the splitter unchanged, so the real widths are
        // checked as well.
        EXPECT_EQ(restored->panes().sizes()[Pane::sidebarPane] > 0, c.sidebar);
        EXPECT_EQ(restored->panes().sizes()[Pane::chatPane] > 0, c.assistant);
        fixture.closeWindows();
    }
}

TEST(WorkspaceWindow, AnAssistantRunOpensTheAssistantPane)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root());
    ASSERT_FALSE(window->workspace().selectedFolder()) << "without a folder the check starts no request";
    // Nothing here asks for the pane: starting a run on the model is enough to open it, and to at
    // least its minimum width.
    window->assistant().run(QuickAction::checkFolder);
    EXPECT_TRUE(window->chatVisible());
    EXPECT_GE(window->panes().sizes()[Pane::chatPane], WorkspaceWindowController::chatMinimum);
}

TEST(WorkspaceWindow, SizeAndPaneLimits)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* normal = fixture.open(repo.root());
    EXPECT_EQ(normal->size(), WorkspaceWindowController::defaultSize);
    EXPECT_EQ(normal->minimumSize(), WorkspaceWindowController::minimumWindowSize);
    QSplitter& panes = normal->panes();
    EXPECT_EQ(panes.widget(Pane::sidebarPane)->maximumWidth(), WorkspaceWindowController::sidebarMaximum);
    EXPECT_EQ(panes.widget(Pane::chatPane)->maximumWidth(), WorkspaceWindowController::chatMaximum);
    EXPECT_FALSE(panes.isCollapsible(Pane::contentPane));

    struct Case {
        QSizeF requested;
        QSize size;
    };
    // Width and height are held to the minimum separately: 300 x 200 becomes 640 x 400, 900 x 100
    // keeps its width and becomes 900 x 400, and 1000 x 700 passes unchanged.
    for (const Case& c : {Case{{1000, 700}, {1000, 700}}, Case{{300, 200}, {640, 400}}, Case{{900, 100}, {900, 400}}}) {
        WorkspaceWindowController* window = fixture.open(repo.root(), {}, c.requested);
        EXPECT_EQ(window->size(), c.size) << c.requested.width() << "x" << c.requested.height();
    }
}

TEST(WorkspaceWindow, FlashGoesToTheEditorStatusOrAnAlertForErrorsWithoutADocument)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root());
    window->flash("Exported.", false);
    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty()) << "an ordinary message without a document is dropped";
    // Given before the error is flashed, as the alert has been answered by the time flash returns.
    fixture.dialogs().answerAlert(0);
    window->flash("Export failed.", true);
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(fixture.dialogs().shownAlerts()[0].message, "Export failed.");

    window->openDocument("spec.md");
    window->flash("Export failed.", true);
    EditorStatus& status = window->selectedEditor()->status();
    EXPECT_EQ(status.message(), "Export failed.");
    // Stops one millisecond short of ten seconds and then takes the last one, which pins the
    // moment the message goes from both sides.
    fixture.clock().advance(std::chrono::milliseconds(9'999));
    EXPECT_TRUE(status.hasMessage()) << "errors stay 10 s";
    fixture.clock().advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(status.hasMessage());
}

TEST(WorkspaceWindow, ATabMenusExportOffersThatTabsDocumentNotTheSelectedOne)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    window->openDocument(QStringLiteral("notes/idea.md"));
    auto* tabBar = window->findChild<TabBarView*>();
    ASSERT_TRUE(tabBar);
    ASSERT_EQ(tabBar->items().size(), 2);
    // The menu runs its own loop; its export is chosen once it is up.
    QTimer chooser;
    // A zero timer fires on every pass of the event loop, including the menu's own, and does
    // nothing until a menu is up. It has to run before the click is sent, because sending the
    // click doesn't return while the menu is open.
    QObject::connect(&chooser, &QTimer::timeout, [&chooser] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        chooser.stop();
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Export as PDF\u2026")) action->trigger();
        // Triggering an action from code doesn't close the menu, so it is closed here to end its
        // loop and let sendEvent return.
        menu->close();
    });
    chooser.start(0);
    TabItemView* specTab = tabBar->items().at(0);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), specTab->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(specTab, &click);
    auto* dialog = window->findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The suggested name comes from the title of the clicked tab's document. The selected document
    // is the other one, so using the selection would suggest a different name.
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), "The spec.pdf");
    dialog->reject();
}

TEST(WorkspaceWindow, TheContentAreaHostsTheEditorAndTheWindowsDropsAndDiagrams)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root());
    ContentAreaView& area = window->contentArea();
    EXPECT_EQ(area.shownInEditorArea(), &area.emptyState());

    // A drag reaches the first widget up from the one under it that takes drops.
    const auto dropOn = [](QWidget* piece, const QString& file) {
        while (piece && !piece->acceptDrops()) piece = piece->parentWidget();
        // ASSERT_NE returns from the function it stands in, here the lambda, which therefore has
        // to return void. A failure ends this drop but not the test.
        ASSERT_NE(piece, nullptr);
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        // The enter event comes before the drop, as in a real drag, so the widget can accept the
        // files first.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(piece, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(piece, &drop);
        // Lets whatever the drop has posted to the event loop run, so the checks that follow see
        // its result.
        QCoreApplication::processEvents();
    };
    dropOn(&area.emptyState(), repo.file("notes/idea.md"));
    ASSERT_NE(window->selectedDocument(), nullptr) << "a dropped repo document opens";
    EXPECT_EQ(window->selectedDocument()->path(), "notes/idea.md");
    EXPECT_TRUE(area.shownInEditorArea()->isAncestorOf(&window->selectedEditor()->textView()));

    // With the source editor showing, the pieces around it open what is dropped on them too.
    const QList<std::pair<const char*, std::function<QWidget*()>>> pieces{
        {"tab bar", [&] { return area.tabBar().items().value(0); }},
        {"header", [&] { return static_cast<QWidget*>(area.documentViews().header()); }},
        {"action strip", [&] { return static_cast<QWidget*>(area.documentViews().strip()); }},
        {"status bar", [&] { return static_cast<QWidget*>(&area.statusBar()); }},
    };
    // The pieces are looked up by a function at the moment of each drop, since closing and opening
    // documents in between can change which widgets are there.
    for (const auto& [name, piece] : pieces) {
        // The file is closed again before each drop, so finding it selected afterwards shows that
        // this piece opened it and not the one before.
        if (Document* spec = window->workspace().documentFor("spec.md")) window->workspace().close(*spec);
        ASSERT_EQ(window->selectedDocument()->path(), "notes/idea.md");
        dropOn(piece(), repo.file("spec.md"));
        ASSERT_NE(window->selectedDocument(), nullptr) << name;
        EXPECT_EQ(window->selectedDocument()->path(), "spec.md") << name;
    }
    QWidget* text = window->selectedEditor()->textView().viewport();
    EXPECT_TRUE(text->acceptDrops()) << "the text view takes its own drops";

    window->setMode(EditorMode::split);
    EXPECT_TRUE(area.shownInEditorArea()->isAncestorOf(window->container()));
    // Sent in place of the page, so the way from the preview to the status bar is checked without
    // drawing any diagrams.
    emit window->preview()->diagramCount(2);
    EXPECT_TRUE(area.statusBar().shownTexts().contains("2 diagrams"));
    window->selectedEditor()->status().show("Saved.", 5);
    EXPECT_TRUE(area.statusBar().shownTexts().contains("Saved."));

    while (!window->workspace().tabs().isEmpty()) window->workspace().close(*window->workspace().tabs().first());
    EXPECT_EQ(area.shownInEditorArea(), &area.emptyState());
}

TEST(WorkspaceWindow, OpeningAnotherFileSavesTheShownOneAndAnUnreadableFileChangesNothing)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    // Changes the text without keys and without moving the clock, so the file can be written by
    // nothing but the switch to the other document.
    window->selectedDocument()->setText("# Edited spec\n");
    EXPECT_TRUE(window->openDocument("notes/idea.md"));
    EXPECT_EQ(agendo::test::slurp(repo.folder.path() / "spec.md"), "# Edited spec\n");
    int beeps = 0;
    // The hook is shared by the whole program and holds a reference to a local counter. It has to
    // be reset before the test ends, or a later beep would write to a variable that is gone.
    desktopHooks().beep = [&beeps] { ++beeps; };
    EXPECT_EQ(window->openDocument("missing.md"), nullptr);
    EXPECT_EQ(window->selectedDocument()->path(), "notes/idea.md");
    EXPECT_EQ(beeps, 1);
    resetDesktopHooks();
}

// Window A's save on deactivation meets a file changed on disk while window B,
// on another repo with a file of the same name, is the active one: the question
// sits over A with the file's tab selected, names A's repo, and A's own tab
// comes back after the answer. The program's own save raises nothing: the
// keyboard stays with B, where the user may be typing.
TEST(WorkspaceWindow, ASaveQuestionSitsOverItsOwnWindowWithItsTabAndNamesItsRepo)
{
    WindowFixture fixture;
    TestRepo first, second;
    WorkspaceWindowController* a = fixture.open(first.root(), "spec.md");
    a->openDocument("notes/idea.md");
    WorkspaceWindowController* b = fixture.open(second.root(), "spec.md");
    // The edited document is not the selected one of its window, so the question has to bring its
    // tab forward. The file is changed on disk after this edit, which makes both sides differ from
    // what was read.
    a->workspace().documentFor("spec.md")->setText("# Typed in A\n");
    first.folder.put("spec.md", "# Changed outside\n");
    a->activateWindow();
    // The save comes from losing activation, so A has to be the active window before B can take
    // that from it. Activation is settled by the platform and arrives later than the call.
    ASSERT_TRUE(QTest::qWaitForWindowActive(a, windowLimitMs));

    QWidget* keyboardWith = nullptr;
    QString shown;
    // Runs while the question is up. The tab and the active window are noted now, because the
    // answer brings the former tab back and nothing could be told from them later.
    fixture.dialogs().whileAsking([&] {
        // Real time for an activation that the question might have caused to arrive; read at once,
        // the active window could be right just because the change was still on its way.
        QTest::qWait(200);
        keyboardWith = QApplication::activeWindow();
        shown = a->selectedDocument()->path();
    });
    fixture.dialogs().answerAlert(0);  // "Keep Mine"
    b->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.dialogs().shownAlerts().isEmpty(); }, windowLimitMs));
    const Alert& asked = fixture.dialogs().shownAlerts()[0];
    EXPECT_EQ(fixture.dialogs().windowsAskedOver()[0], static_cast<QObject*>(a));
    EXPECT_EQ(keyboardWith, b);
    EXPECT_EQ(shown, "spec.md");
    const QString repoName = QFileInfo(first.root()).fileName();
    EXPECT_EQ(asked.message, QStringLiteral("\u201Cspec.md\u201D in \u201C%1\u201D changed on disk").arg(repoName));
    EXPECT_EQ(a->selectedDocument()->path(), "notes/idea.md");
    // Keeping A's version writes its text over the outside change, while the file of the same name
    // in the other repo stays as it was.
    EXPECT_EQ(agendo::test::slurp(first.folder.path() / "spec.md"), "# Typed in A\n");
    EXPECT_EQ(agendo::test::slurp(second.folder.path() / "spec.md"), "# The spec\n");
}

// A close that can't save (bytes that aren't UTF-8, a folder that can't be
// made) asks once: "Cancel" keeps the window or tab and the edits, "Don't Save"
// closes it and leaves the disk as it was.
TEST(WorkspaceWindow, EveryQuestionBlockingACloseOffersToCloseLeavingTheDiskAsItIs)
{
    // Each problem names the file to open, what to do to the disk once it is open, and the file
    // and bytes that have to be there after closing. In the first the byte e9 is followed by a
    // line break, which is no valid UTF-8, so opening needs no further obstacle.
    const struct {
        const char* name;
        const char* file;
        void (*block)(const TestRepo&);
        const char* onDisk;
        std::string bytes;
    } problems[] = {
        {"not UTF-8", "notes/latin1.md", [](const TestRepo&) {}, "notes/latin1.md", "# Caf\xe9\n"},
        {"unwritable", "notes/idea.md",
         [](const TestRepo& repo) {
             // A plain file takes the folder's name, so saving notes/idea.md can neither find the
             // folder nor make it.
             std::filesystem::remove_all(repo.folder.path() / "notes");
             repo.folder.put("notes", "in the way");
         },
         "notes", "in the way"},
    };
    const struct {
        const char* name;
        bool (*close)(WorkspaceWindowController&);
    } closes[] = {
        {"window", [](WorkspaceWindowController& window) { return window.close(); }},
        {"tab", [](WorkspaceWindowController& window) { return window.workspace().close(*window.selectedDocument()); }},
    };
    for (const auto& problem : problems) {
        for (const auto& close : closes) {
            SCOPED_TRACE(std::string(problem.name) + ", " + close.name);
            WindowFixture fixture;
            TestRepo repo;
            repo.folder.put("notes/latin1.md", "# Caf\xe9\n");
            WorkspaceWindowController* window = fixture.open(repo.root(), problem.file);
            Document& document = *window->selectedDocument();
            document.setText(document.text() + "Typed.\n");
            // Comes after opening and editing: the document has to be loaded and dirty before the
            // disk stops taking it.
            problem.block(repo);

            fixture.dialogs().answerAlert(0);  // "Cancel"
            EXPECT_FALSE(close.close(*window));
            ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
            // Compares the first two buttons, since the answers below go by position, 0 and 1.
            // Others may follow them.
            EXPECT_EQ(fixture.dialogs().shownAlerts()[0].buttons.mid(0, 2), (QStringList{"Cancel", "Don't Save"}));
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->selectedDocument(), &document);
            EXPECT_TRUE(document.text().endsWith("Typed.\n"));

            fixture.dialogs().answerAlert(1);  // "Don't Save"
            // The same close is tried again on the same edits, so the earlier "Cancel" must have
            // left the window and the document fit for another try.
            EXPECT_TRUE(close.close(*window));
            EXPECT_EQ(agendo::test::slurp(repo.folder.path() / problem.onDisk), problem.bytes);
            EXPECT_EQ(fixture.dialogs().unusedAnswers(), 0u);
        }
    }
}

// A pipe, whose open would wait for a writer, and a link to a device that
// never ends: opening either answers at once with the reason, shown as an
// error, and the window goes on; so it does when an open tab's file is
// swapped for a pipe. A hang here is ended by the test's time-out.
TEST(WorkspaceWindow, WhatIsNoRegularFileIsRefusedWithItsReasonAndTheWindowGoesOn)
{
    WindowFixture fixture;
    TestRepo repo;
    const QString item = QStringLiteral(".plans/features/FEAT-0001-pipe/README.md");
    repo.folder.put(item.toStdString(), "---\nid: FEAT-0001\ntype: feature\ntitle: Pipe\n---\n");
    // The C call needs the path in the file system's own encoding, which encodeName gives. The
    // temporary lives until the end of the full expression, long enough for this one call.
    ASSERT_EQ(::mkfifo(QFile::encodeName(repo.file("notes/pipe.md")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", repo.file("notes/zero.md")));
    WorkspaceWindowController* window = fixture.open(repo.root());

    fixture.dialogs().answerAlert(0);
    EXPECT_EQ(window->openDocument("notes/pipe.md"), nullptr);
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1) << "without a document the error is an alert";
    EXPECT_EQ(fixture.dialogs().shownAlerts()[0].message, repo.file("notes/pipe.md") + " is not a regular file");

    ASSERT_NE(window->openDocument(item), nullptr);
    EXPECT_EQ(window->openDocument("notes/zero.md"), nullptr);
    // With a document open the same kind of error goes to that document's status instead of an
    // alert, and the selection stays where it was.
    EXPECT_EQ(window->selectedEditor()->status().message(), repo.file("notes/zero.md") + " is not a regular file");
    EXPECT_EQ(window->selectedDocument()->path(), item);

    // Kept in a variable because its characters are passed to two calls.
    const QByteArray swapped = QFile::encodeName(repo.file(item));
    // The old file has to go first, as mkfifo fails when the name already exists. The tab stays
    // open over the change.
    ASSERT_EQ(::unlink(swapped.constData()), 0);
    ASSERT_EQ(::mkfifo(swapped.constData(), 0600), 0);
    EXPECT_FALSE(window->workspace().isFolderItem(item));
    // Has to listen before the reconciling starts, as the signal may come during the call.
    QSignalSpy reconciled(&window->workspace(), &Workspace::tabsReconciled);
    window->workspace().reconcileTabs();
    // QSignalSpy::wait looks for a further signal and would run into its limit if the one expected
    // had already come, so the count is tested first.
    EXPECT_TRUE(reconciled.count() == 1 || reconciled.wait(workerLimitMs));
    // The tab keeps the text it had read: neither the pipe nor an empty text takes its place.
    EXPECT_EQ(window->selectedDocument()->text(), "---\nid: FEAT-0001\ntype: feature\ntitle: Pipe\n---\n");
    EXPECT_TRUE(window->openDocument("spec.md")) << "the window goes on";
}

TEST(WorkspaceWindow, ThePreviewLoadsOnceTheWindowIsUpAndAModeShowingItTakesTheEditorAlong)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    EXPECT_EQ(window->preview(), nullptr) << "the window is shown without waiting for the web engine";
    EXPECT_EQ(window->mode(), EditorMode::source);
    window->show();
    // The page loads in real time through the event loop, so this waits for it to be ready and not
    // just for the preview to exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->preview() && window->preview()->isReady(); }, pageLimitMs));
    EXPECT_EQ(window->container(), nullptr) << "source mode keeps the bare editor";

    window->setMode(EditorMode::split);
    ASSERT_TRUE(window->preview() && window->container());
    EXPECT_EQ(window->mode(), EditorMode::split);
    EXPECT_TRUE(window->container()->isAncestorOf(&window->selectedEditor()->textView()));

    window->openDocument("notes/idea.md");
    // The other document has an editor of its own, which has to be moved into the container on
    // selection, or the preview would stand beside the wrong text.
    EXPECT_TRUE(window->container()->isAncestorOf(&window->selectedEditor()->textView()));
    EXPECT_EQ(window->sessionState(std::nullopt).mode, EditorMode::split);
    window->setMode(EditorMode::source);
    // A widget counts as visible when its parents are too, so this fails if the editor is left
    // inside the container after the mode that uses it has ended.
    EXPECT_TRUE(window->selectedEditor()->textView().isVisible());
}

}  // namespace
}  // namespace agendo::ui::test
