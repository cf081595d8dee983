/*
 * Drives a window's QActions by name over a temporary repo and checks their text, enabled state,
 * check mark and effect. Each test starts with open(), which fills the `window` and `actions`
 * pointers the other helpers use; selectItems() moves the sidebar's selection and action() fetches
 * what a test reads or triggers. Items load asynchronously, so tests wait for itemsLoaded before
 * they read the outcome. Some tests call validate() themselves, others check that the actions
 * follow a change on their own.
 */
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "model/workspace.h"
#include "window/window_actions.h"
#include "window_fixtures.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

namespace agendo::ui::test {
namespace {

const QString features = QStringLiteral(".plans/features");
const QString bugs = QStringLiteral(".plans/bugs");

// `extra` lands inside the front matter, right before the closing "---", so a non-empty one must
// end with its own newline. The id also serves as the title.
std::string item(const char* id, const char* type, const char* extra = "")
{
    return std::string("---\nid: ") + id + "\ntype: " + type + "\ntitle: " + id + "\nstatus: open\n" + extra +
           "---\n\nBody\n";
}

// A repo with two features (one approved) and two verified bugs.
struct ItemsRepo : TestRepo {
    ItemsRepo()
    {
        // Of the features just b.md is approved, so selecting both gives a mixed selection; both
        // bugs are verified, which gives a uniform one.
        folder.put(".plans/features/a.md", item("FEAT-0001", "feature"));
        folder.put(".plans/features/b.md", item("FEAT-0002", "feature", "approved: yes\n"));
        folder.put(".plans/bugs/c.md", item("BUG-0003", "bug", "verified: yes\n"));
        folder.put(".plans/bugs/d.md", item("BUG-0004", "bug", "verified: yes\n"));
    }
};

class WindowActionsTest : public ::testing::Test {
protected:
    // An empty `relPath` gives a window without a document. A failed ASSERT returns from this
    // function alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE; otherwise they would go
    // on with a null `window` or `actions`.
    void open(const QString& relPath = {})
    {
        window = fixture.open(repo.root(), relPath);
        ASSERT_TRUE(waitForRefreshes(window->workspace()));
        actions = WindowActions::of(window);
        ASSERT_TRUE(actions);
    }
    // Needs open() first. ASSERT cannot be used in a function that returns a value, so an unknown
    // name records a failure and yields a shared, unconnected QAction, which lets the caller go
    // on.
    QAction& action(const QString& name)
    {
        QAction* found = actions->action(name);
        EXPECT_TRUE(found) << name.toStdString();
        static QAction none;
        return found ? *found : none;
    }
    void selectItems(const QString& folder, const QStringList& names)
    {
        Workspace& workspace = window->workspace();
        // The loop looks at the first loaded item rather than at the signal count: a folder
        // already loaded needs no wait, and a signal for another folder's items does not end it.
        // `folder` must hold at least one item, or the wait times out and fails.
        QSignalSpy loaded(&workspace, &Workspace::itemsLoaded);
        workspace.setSelectedFolder(folder);
        while (workspace.items().isEmpty() || workspace.items().first().folder != folder) ASSERT_TRUE(loaded.wait(workerLimitMs));
        QSet<QString> paths;
        for (const QString& name : names) paths.insert(folder + u'/' + name);
        workspace.setSelectedItemPaths(paths);
    }
    // A line edit of the window's own, holding the focus.
    QLineEdit* focusNewField()
    {
        auto* field = new QLineEdit(window);
        field->show();
        // A widget has the focus just while its window is the active one, so the window is
        // activated, and waited for, before the field asks for the focus.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, windowLimitMs));
        field->setFocus();
        EXPECT_TRUE(field->hasFocus());
        return field;
    }
    std::string onDisk(const std::string& relPath) { return agendo::test::slurp(repo.folder.path() / relPath); }

    WindowFixture fixture;
    ItemsRepo repo;
    WorkspaceWindowController* window = nullptr;
    WindowActions* actions = nullptr;
};

TEST_F(WindowActionsTest, ADocumentInReviewKeepsOnlyTheLineMovesOfTheFormatCommands)
{
    ASSERT_NO_FATAL_FAILURE(open(".plans/features/a.md"));
    EXPECT_TRUE(action("fmt.bold").isEnabled());
    EXPECT_TRUE(action("toggleApproval").isEnabled());
    window->selectedDocument()->setInReview(true);
    for (FormatCommand command : FormatCommands::all()) {
        const bool movesLines = command == FormatCommand::moveLineUp || command == FormatCommand::moveLineDown;
        EXPECT_EQ(action(formatActionName(command)).isEnabled(), movesLines) << formatActionName(command).toStdString();
    }
    for (const char* name : {"table.rowAbove", "table.size.4x3", "askClaudeAboutSelection", "toggleApproval",
                             "attachFiles", "convertToItemFolder"}) {
        EXPECT_FALSE(action(name).isEnabled()) << name;
    }
    EXPECT_TRUE(action("togglePreview").isEnabled()) << "the mode does not depend on review";
}

// Two actions share the bold command under different rules: "fmt.bold" needs the editor to have
// the focus, while its "toolbar." twin needs just the document and gives the editor the focus
// itself.
TEST_F(WindowActionsTest, AnotherTextFieldWithTheFocusTakesTheFormatCommandsAway)
{
    ASSERT_NO_FATAL_FAILURE(open("spec.md"));
    focusNewField();
    QCoreApplication::processEvents();  // the actions follow the focus on the next turn of the event loop
    EXPECT_FALSE(action("fmt.bold").isEnabled());
    EXPECT_FALSE(action("table.sortAsc").isEnabled());
    EXPECT_TRUE(action("paste").isEnabled()) << "the standard edits follow the field";
    ASSERT_TRUE(action("toolbar.fmt.bold").isEnabled()) << "the toolbar's format buttons follow the document";
    const QString before = window->selectedEditor()->textView().toPlainText();
    action("toolbar.fmt.bold").trigger();
    EXPECT_TRUE(window->selectedEditor()->textView().hasFocus()) << "a click gives the editor the focus";
    EXPECT_NE(window->selectedEditor()->textView().toPlainText(), before) << "and formats";

    window->selectedEditor()->textView().setFocus();
    ASSERT_TRUE(window->selectedEditor()->textView().hasFocus());
    QCoreApplication::processEvents();
    EXPECT_TRUE(action("fmt.bold").isEnabled());
}

TEST_F(WindowActionsTest, TheStandardEditsFollowWhatTheFocusedFieldOffers)
{
    ASSERT_NO_FATAL_FAILURE(open("spec.md"));
    QLineEdit* field = focusNewField();
    const char* const edits[] = {"undo", "redo", "cut", "copy", "paste", "delete", "selectAll"};
    // The steps run on one field, each from where the last left it. Typing "word" gives something
    // to undo; selecting it adds cut, copy and delete; undoing empties the field, which drops the
    // selection and turns redo on. setText() then clears the undo history, and a read-only field
    // keeps just copy and selectAll.
    const struct {
        const char* step;
        std::function<void()> apply;
        std::vector<bool> enabled;  // in the order of `edits`
    } steps[] = {
        {"empty field", [] {}, {false, false, false, false, true, false, true}},
        {"typed", [&] { QTest::keyClicks(field, "word"); }, {true, false, false, false, true, false, true}},
        {"selected", [&] { field->selectAll(); }, {true, false, true, true, true, true, true}},
        {"undone", [&] { field->undo(); }, {false, true, false, false, true, false, true}},
        {"read-only with a selection", [&] { field->setText("word"); field->selectAll(); field->setReadOnly(true); },
         {false, false, false, true, false, false, true}},
    };
    for (const auto& step : steps) {
        step.apply();
        actions->validate();  // as a menu does before it opens
        for (std::size_t i = 0; i < std::size(edits); ++i)
            EXPECT_EQ(action(edits[i]).isEnabled(), step.enabled[i]) << step.step << ": " << edits[i];
    }
}

TEST_F(WindowActionsTest, BulkApprovalAndVerificationFollowTheSidebarSelection)
{
    ASSERT_NO_FATAL_FAILURE(open(".plans/features/a.md"));
    QAction& approve = action("toggleApproval");
    QAction& verify = action("toggleVerified");
    EXPECT_EQ(approve.text(), "Approve for Implementation");
    EXPECT_FALSE(verify.isEnabled()) << "a feature is no bug";

    // One of the two is not yet approved, so the command approves; it offers to withdraw when both
    // are, as after the reload below.
    selectItems(features, {"a.md", "b.md"});
    EXPECT_EQ(approve.text(), "Approve 2 Items for Implementation");
    EXPECT_TRUE(approve.isEnabled());
    // trigger() returns before the items are loaded again, and the new title rests on the reloaded
    // items, so the test waits before it reads the file and the title.
    QSignalSpy reloaded(&window->workspace(), &Workspace::itemsLoaded);
    approve.trigger();
    ASSERT_TRUE(reloaded.wait(workerLimitMs));
    EXPECT_NE(onDisk(".plans/features/a.md").find("approved: yes"), std::string::npos);
    EXPECT_EQ(approve.text(), "Withdraw Approval for 2 Items");

    selectItems(bugs, {"c.md", "d.md"});
    EXPECT_EQ(verify.text(), "Mark 2 Bugs as Not Verified");
    selectItems(bugs, {"c.md"});
    EXPECT_TRUE(verify.isEnabled()) << "one row: the selected document decides, and the list opened the bug";
    EXPECT_EQ(verify.text(), "Mark as Not Verified");
}

TEST_F(WindowActionsTest, ViewTogglesCycleAsTheyShould)
{
    ASSERT_NO_FATAL_FAILURE(open("spec.md"));
    Workspace& workspace = window->workspace();
    struct Step {
        const char* action;
        ItemFilter filterAfter;
    };
    // Hide Done turns open into all and anything else into open.
    workspace.setItemFilter(ItemFilter::done);
    // The steps continue from one another: done to open, open to all, then back to done by its own
    // action, so that the last toggle again starts from a filter other than open.
    for (const Step& step : {Step{"toggleHideDone", ItemFilter::open}, Step{"toggleHideDone", ItemFilter::all},
                             Step{"setItemFilter.done", ItemFilter::done}, Step{"toggleHideDone", ItemFilter::open}}) {
        action(step.action).trigger();
        EXPECT_EQ(workspace.itemFilter(), step.filterAfter) << step.action;
        EXPECT_EQ(action("toggleHideDone").isChecked(), step.filterAfter == ItemFilter::open);
        EXPECT_EQ(action("setItemFilter.done").isChecked(), step.filterAfter == ItemFilter::done);
    }

    window->setMode(EditorMode::split);
    EXPECT_TRUE(action("toggleSideBySide").isChecked());
    action("togglePreview").trigger();
    EXPECT_EQ(window->mode(), EditorMode::source) << "Toggle Preview from split goes to source";
    action("toggleInlineRendering").trigger();
    ASSERT_TRUE(fixture.settings().inlineRendering());
    // Set through the settings and not the action, so the check mark has to follow the setting's
    // change; an action that kept its own toggled state would still show as checked.
    fixture.settings().setInlineRendering(false);
    EXPECT_FALSE(action("toggleInlineRendering").isChecked());
}

// Every action's text, enabled state and check mark, by name.
std::map<QString, std::tuple<QString, bool, bool>> shown(const WindowActions& actions)
{
    // The texts are stored by value, so a snapshot stays as it was when validate() later changes
    // the actions.
    std::map<QString, std::tuple<QString, bool, bool>> states;
    for (const QAction* action : actions.all())
        states[action->objectName()] = {action->text(), action->isEnabled(), action->isChecked()};
    return states;
}

// An oracle for the signals the catalogue watches: after each change of a fact the rules read,
// made without asking for a validation, every action already shows what a fresh validation gives.
TEST_F(WindowActionsTest, EveryFactTheRulesReadRevalidatesWhenItChanges)
{
    ASSERT_NO_FATAL_FAILURE(open(".plans/features/a.md"));
    Workspace& workspace = window->workspace();
    AppSettings& settings = fixture.settings();
    // The order matters, since each change works on the state the ones before left: "review over"
    // ends what "review" began. Settings and panes are flipped rather than set to a fixed value,
    // so the change is real whatever the default.
    const struct {
        const char* fact;
        std::function<void()> change;
    } changes[] = {
        {"item filter", [&] { workspace.setItemFilter(ItemFilter::done); }},
        {"editor mode", [&] { window->setMode(EditorMode::split); }},
        {"inline rendering", [&] { settings.setInlineRendering(!settings.inlineRendering()); }},
        {"other folders", [&] { settings.setShowOtherFolders(!settings.showOtherFolders()); }},
        {"spell check", [&] { settings.setSpellCheck(!settings.spellCheck()); }},
        {"sidebar", [&] { window->setSidebarVisible(!window->sidebarVisible()); }},
        {"assistant pane", [&] { window->setChatVisible(!window->chatVisible()); }},
        {"review", [&] { window->selectedDocument()->setInReview(true); }},
        {"review over", [&] { window->selectedDocument()->setInReview(false); }},
        {"selected text", [&] { window->selectedEditor()->textView().selectAll(); }},
        {"selected items", [&] { selectItems(features, {"a.md", "b.md"}); }},
        {"selected document", [&] { ASSERT_TRUE(window->openDocument("spec.md")); }},
    };
    for (const auto& c : changes) {
        c.change();
        // Taken before validate(), so it holds what the signals alone achieved. validate() then
        // brings the actions up to date, so a miss is reported for its own change and not for the
        // next.
        const auto before = shown(*actions);
        actions->validate();
        const auto after = shown(*actions);
        for (const auto& [name, state] : after)
            EXPECT_EQ(before.at(name), state) << c.fact << " left " << name.toStdString() << " stale";
    }
}

TEST_F(WindowActionsTest, HookedCommandsWaitForTheirHook)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(action("exportPDF").isEnabled()) << "no document";
    ASSERT_TRUE(window->openDocument("spec.md"));
    EXPECT_TRUE(action("exportPDF").isEnabled()) << "the window's exporter is the default";
    EXPECT_TRUE(action("showFind").isEnabled()) << "the window's find bar is the default";
    EXPECT_FALSE(action("showAbout").isEnabled()) << "the fixture's hooks have no About";
    QList<bool> shown;
    // "showReplace" goes through the showFind hook with the `replace` flag set, so one trigger
    // must leave exactly one true in the list.
    actions->setHook(&WindowHooks::showFind, std::function<void(bool)>([&shown](bool replace) { shown.append(replace); }));
    ASSERT_TRUE(action("showReplace").isEnabled());
    action("showReplace").trigger();
    EXPECT_EQ(shown, QList<bool>{true});
}

TEST_F(WindowActionsTest, WithoutADocumentTheDocumentCommandsAreOffAndKeepTheirTitles)
{
    ASSERT_NO_FATAL_FAILURE(open());
    for (const char* name : {"saveDocument", "togglePreview", "toggleApproval", "askClaudeAboutSelection",
                             "fmt.bold", "attachFiles"}) {
        EXPECT_FALSE(action(name).isEnabled()) << name;
    }
    // With neither a document nor selected rows the title falls back to the singular, unapproved
    // form.
    EXPECT_EQ(action("toggleApproval").text(), "Approve for Implementation");
    EXPECT_TRUE(action("newFeature").isEnabled()) << "the repo has agendo folders";
    EXPECT_TRUE(action("toggleHideDone").isEnabled());

    ASSERT_TRUE(action("closeTab").isEnabled()) << "with no tab, Close Tab closes the window";
    // This comes last because it closes the window. A closed window is deleted later, by a
    // deferred deletion, so the pointer can still be read on the next line.
    action("closeTab").trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowActionsTest, AskAboutSelectionQuotesEveryLine)
{
    ASSERT_NO_FATAL_FAILURE(open("spec.md"));
    MarkdownTextView& view = window->selectedEditor()->textView();
    view.setPlainText("one\n\nthree\n");
    EXPECT_FALSE(action("askClaudeAboutSelection").isEnabled());
    view.selectAll();
    ASSERT_TRUE(action("askClaudeAboutSelection").isEnabled());
    action("askClaudeAboutSelection").trigger();
    // The text's final newline makes an empty fourth line, so "one", "", "three" and "" give four
    // quoted lines, the empty ones as "> ". A blank line then ends the quote.
    EXPECT_EQ(window->assistant().draft(), "> one\n> \n> three\n> \n\n");
    EXPECT_TRUE(window->chatVisible());
}

TEST_F(WindowActionsTest, TheEditorsContextMenuAsksTheAssistantToo)
{
    ASSERT_NO_FATAL_FAILURE(open("spec.md"));
    MarkdownTextView& view = window->selectedEditor()->textView();
    view.setPlainText("one\n");
    view.selectAll();
    std::unique_ptr<QMenu> menu = view.contextMenuAt(1);
    QAction* ask = nullptr;
    for (QAction* item : menu->actions()) {
        if (item->text() == "Ask Assistant About Selection") ask = item;
    }
    ASSERT_TRUE(ask);
    ask->trigger();
    EXPECT_EQ(window->assistant().draft(), "> one\n> \n\n");
    EXPECT_TRUE(window->chatVisible());
}

TEST_F(WindowActionsTest, TableSizesInsertTablesCountingTheHeaderRow)
{
    ASSERT_NO_FATAL_FAILURE(open("spec.md"));
    // 4 is the number of columns and 3 the rows with the header: one header and two body rows. The
    // delimiter adds a fourth line of text.
    action(tableSizeActionName(4, 3)).trigger();
    const QString text = window->selectedEditor()->textView().toPlainText();
    const QStringList rows = text.split(u'\n').filter(QStringLiteral("|"));
    ASSERT_EQ(rows.size(), 4) << text.toStdString() << " (header, delimiter and two body rows)";
    EXPECT_EQ(rows[0].count(u'|'), 5) << "four columns";
}

}  // namespace
}  // namespace agendo::ui::test
