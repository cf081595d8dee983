/*
 * Checks what the window's toolbar shows and does, by reading the actions together with the
 * widgets the bar made for them. Most checks take a snapshot with shown(), change the document,
 * the selection or the review state, and take a new one. The repo holds one approved and one
 * unapproved bug, so that a selection of both is mixed. The last test follows an arrangement from
 * the customizing dialog into the defaults store and back into a newly opened window.
 */
#include "model/document.h"
#include "model/workspace.h"
#include "window/customize_toolbar_dialog.h"
#include "window/window_actions.h"
#include "window/window_toolbar.h"
#include "views/item/approval_button.h"
#include "views/items/selection_bar.h"
#include "window_fixtures.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// Builds an item file that is front matter only, with the id doubling as the title. `extra` must
// be empty or end in a newline, otherwise the closing dashes would run on in its last line.
std::string bug(const char* id, const char* extra = "")
{
    return std::string("---\nid: ") + id + "\ntype: bug\ntitle: " + id + "\nstatus: fixed\n" + extra + "---\n";
}

struct ToolbarRepo : TestRepo {
    ToolbarRepo()
    {
        folder.put(".plans/bugs/a.md", bug("BUG-0001", "approved: yes\n"));
        folder.put(".plans/bugs/b.md", bug("BUG-0002", "approved: no\n"));
    }
};

// What a toolbar item shows: its widget's accessible name and label, its tooltip and whether it is enabled.
struct Shown {
    QString accessibleName;
    QString label;
    QString tooltip;
    bool enabled = false;
};

// Returns copies, so a result does not follow later changes; call it again after each step. An
// action without a widget on the bar is recorded as a failure and gives an empty Shown, which lets
// the test run on to its other checks.
Shown shown(WorkspaceWindowController& window, const QString& name)
{
    QAction* action = WindowActions::of(&window)->action(name);
    QWidget* widget = WindowToolbar::of(&window)->toolbar()->widgetForAction(action);
    if (!widget) {
        ADD_FAILURE() << name.toStdString() << " is not on the toolbar";
        return {};
    }
    return {widget->accessibleName(), action->iconText(), action->toolTip(), action->isEnabled()};
}

// Returns void because ASSERT_TRUE needs that; a timeout therefore ends this function but not the
// test that called it.
void selectBugs(Workspace& workspace, const QStringList& names)
{
    // The spy exists before the folder is set, so a load that finishes early is still counted. A
    // load may also belong to another folder, which is why the loop looks at the folder of the
    // first item and does not trust the signal alone.
    QSignalSpy loaded(&workspace, &Workspace::itemsLoaded);
    const QString folder = QStringLiteral(".plans/bugs");
    workspace.setSelectedFolder(folder);
    while (workspace.items().isEmpty() || workspace.items().first().folder != folder) ASSERT_TRUE(loaded.wait(workerLimitMs));
    QSet<QString> paths;
    for (const QString& name : names) paths.insert(QStringLiteral(".plans/bugs/") + name);
    workspace.setSelectedItemPaths(paths);
}

TEST(WindowToolbar, ApprovalAndVerificationShowWhatAClickWouldDo)
{
    WindowFixture fixture;
    ToolbarRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root());
    ASSERT_TRUE(waitForRefreshes(window.workspace()));

    Shown approve = shown(window, "toolbar.approve");
    EXPECT_FALSE(approve.enabled) << "no document";
    EXPECT_EQ(approve.accessibleName, "Approve");
    Shown verify = shown(window, "toolbar.verify");
    EXPECT_EQ(verify.label, "Verify");
    // While disabled, the tooltip also tells what is needed to use the button.
    EXPECT_EQ(verify.tooltip, "Mark a bug as verified (Ctrl+Alt+V). Open a bug to use it.");
    EXPECT_FALSE(verify.enabled);

    window.openDocument(QStringLiteral(".plans/bugs/a.md"));
    selectBugs(window.workspace(), {"a.md", "b.md"});
    approve = shown(window, "toolbar.approve");
    EXPECT_TRUE(approve.enabled);
    // One of the two bugs is already approved, but as long as one is not, a click approves, and
    // the label counts the whole selection.
    EXPECT_EQ(approve.label, "Approve 2");
    EXPECT_EQ(approve.tooltip, "Approve the 2 selected items for implementation (Ctrl+Alt+A).");
    // The command is retitled for the selection; the views' tooltips still find its keys.
    QStringList tooltips;
    for (const QPushButton* button : window.findChild<SelectionBar*>()->findChildren<QPushButton*>())
        if (button->text() == "Approve") tooltips.append(button->toolTip());
    for (const ApprovalButton* button : window.findChildren<ApprovalButton*>()) tooltips.append(button->toolTip());
    // Keeps the loop below from passing because no button was found.
    ASSERT_GE(tooltips.size(), 2);
    for (const QString& tooltip : tooltips) EXPECT_TRUE(tooltip.contains("(Ctrl+Alt+A)")) << tooltip.toStdString();
    verify = shown(window, "toolbar.verify");
    EXPECT_EQ(verify.label, "Verify 2");
    EXPECT_TRUE(verify.enabled);

    // Created before the trigger so that the reload it causes cannot be missed.
    QSignalSpy reloaded(&window.workspace(), &Workspace::itemsLoaded);
    WindowActions::of(&window)->action("toolbar.approve")->trigger();
    ASSERT_TRUE(reloaded.wait(workerLimitMs));
    approve = shown(window, "toolbar.approve");
    // Now both are approved. The label states that, while the accessible name tells what the next
    // click would do.
    EXPECT_EQ(approve.label, "Approved");
    EXPECT_EQ(approve.accessibleName, "Withdraw Approval");
    // Bug b started with "approved: no", so finding the new value proves that the approval reached
    // the file.
    EXPECT_NE(agendo::test::slurp(repo.folder.path() / ".plans/bugs/b.md").find("approved: yes"), std::string::npos);
}

TEST(WindowToolbar, EditingItemsNeedAnEditableDocumentWhileTheModeSwitchStays)
{
    WindowFixture fixture;
    ToolbarRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root(), ".plans/bugs/b.md");
    QToolBar& bar = *WindowToolbar::of(&window)->toolbar();
    // Reads the states afresh on every call, once before and once during the review.
    auto enabled = [&] {
        std::map<QString, bool> states;
        for (const char* name : {"heading", "alert", "fmt.table", "fmt.image"})
            states[name] = bar.findChild<QToolButton*>(name)->isEnabled();
        states["fmt.bold"] = shown(window, "toolbar.fmt.bold").enabled;
        // The mode buttons sit in a switch of their own, not on the bar.
        states["mode"] = WindowActions::of(&window)->action("toolbar.mode.preview")->isEnabled();
        states["inline"] = shown(window, "toolbar.inlineRender").enabled;
        return states;
    };
    for (const auto& [name, on] : enabled()) EXPECT_TRUE(on) << name.toStdString();
    window.selectedDocument()->setInReview(true);
    const std::map<QString, bool> inReview = enabled();
    // In review the document can't be edited, so exactly the two entries that only change how it
    // is shown may stay enabled.
    for (const auto& [name, on] : inReview) EXPECT_EQ(on, name == "mode" || name == "inline") << name.toStdString();
}

TEST(WindowToolbar, AccessibleNamesAreTheItemsDescriptions)
{
    WindowFixture fixture;
    ToolbarRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root(), "spec.md");
    QToolBar& bar = *WindowToolbar::of(&window)->toolbar();
    // The same item has three texts: a full name for screen readers, a short label, and a sentence
    // with the keys as tooltip.
    EXPECT_EQ(shown(window, "toolbar.exportPDF").accessibleName, "Export as PDF");
    EXPECT_EQ(shown(window, "toolbar.exportPDF").label, "PDF");
    EXPECT_EQ(shown(window, "toolbar.exportPDF").tooltip, "Export this item as a PDF (Ctrl+Shift+E)");
    EXPECT_EQ(shown(window, "toolbar.fmt.bold").accessibleName, "Bold");
    EXPECT_EQ(shown(window, "toolbar.fmt.link").accessibleName, "Link");
    EXPECT_EQ(shown(window, "toolbar.fmt.link").tooltip, "Link");
    QStringList modes;
    for (QToolButton* button : bar.findChild<QWidget*>("mode")->findChildren<QToolButton*>())
        modes.append(button->accessibleName());
    EXPECT_EQ(modes, (QStringList{"Source", "Split", "Preview"}));
    WindowActions::of(&window)->action("toolbar.mode.split")->trigger();
    EXPECT_EQ(window.mode(), EditorMode::split);
    // The modes exclude each other, so choosing one must also uncheck the one before.
    EXPECT_TRUE(WindowActions::of(&window)->action("toolbar.mode.split")->isChecked());
    EXPECT_FALSE(WindowActions::of(&window)->action("toolbar.mode.source")->isChecked());
    EXPECT_EQ(bar.findChild<QToolButton*>("newItem")->accessibleName(), "New");
    // Screen readers name a button by its accessible name, else by its text.
    for (QToolButton* button : bar.findChildren<QToolButton*>())
        EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty()) << button->objectName().toStdString();
}

TEST(WindowToolbar, TheArrangementIsStoredAndComesBackWithoutUnknownItems)
{
    WindowFixture fixture;
    ToolbarRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root());
    // Nothing has been stored yet, so the window starts with the default arrangement.
    EXPECT_EQ(WindowToolbar::of(&window)->layout().items, ToolbarItems::defaults());
    EXPECT_EQ(ToolbarItems::defaults().size(), 28);

    CustomizeToolbarDialog dialog(nullptr, WindowToolbar::of(&window)->layout());
    QListWidget& rows = dialog.list();
    rows.item(0)->setCheckState(Qt::Unchecked);  // the sidebar toggle
    // The rows begin with the sidebar toggle, a separator, newItem and approve. Moving row 3 up by
    // one puts approve before newItem, and with row 0 unchecked the chosen items start with
    // separator, approve, newItem.
    rows.setCurrentRow(3);                       // approve
    dialog.moveCurrent(-1);
    rows.item(rows.count() - 1)->setCheckState(Qt::Checked);  // the spare separator
    ToolbarLayout chosen = dialog.chosen();
    EXPECT_EQ(chosen.items.mid(0, 3), (QStringList{"separator", "approve", "newItem"}));
    EXPECT_EQ(chosen.items.last(), "separator");
    // Reaches the window that is already open as well as the store; the next checks look at both.
    WindowToolbar::applyEverywhere(chosen);
    EXPECT_EQ(WindowToolbar::of(&window)->layout(), chosen);

    nlohmann::json stored = *fixture.defaults().jsonValue(ToolbarItems::storeKey);
    // Names that no item has are written straight into the store, as the dialog offers no way to
    // choose them.
    stored["items"].push_back("retiredItem");
    stored["items"].push_back("fmt.noSuchCommand");
    fixture.defaults().setJson(ToolbarItems::storeKey, stored);
    // The window is closed first, so that the next one has to build its bar from the stored
    // arrangement.
    fixture.closeWindows();
    WorkspaceWindowController& reopened = *fixture.open(repo.root());
    // Equal to the choice made in the dialog, so the two unknown names were dropped and the order
    // was kept.
    EXPECT_EQ(WindowToolbar::of(&reopened)->layout(), chosen);
    EXPECT_FALSE(WindowToolbar::of(&reopened)->toolbar()->widgetForAction(
        WindowActions::of(&reopened)->action("toolbar.toggleSidebar")));

    WindowActions::of(&reopened)->action("toggleToolbarShown")->trigger();
    // isVisibleTo() asks whether the bar itself is hidden within its window, so the answer does
    // not depend on the window being on screen.
    EXPECT_FALSE(WindowToolbar::of(&reopened)->toolbar()->isVisibleTo(&reopened));
    EXPECT_FALSE(ToolbarItems::load(fixture.defaults()).visible);
}

}  // namespace
}  // namespace agendo::ui::test
