// The content area over a copy of the demo repo: which pieces show for the
// tabs, selection and mode, the tabs' slots and menu, the status bar's
// texts and file drops on its pieces.
#include "assistant_fixtures.h"

#include "editor/editor_status.h"
#include "kit/desktop_hooks.h"
#include "model/document.h"
#include "views/content/content_area_view.h"
#include "views/content/empty_state_view.h"
#include "views/content/selected_document_views.h"
#include "views/content/status_bar_view.h"
#include "views/find/find_bar_model.h"
#include "views/find/find_bar_view.h"

#include <QDropEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <map>

namespace agendo::ui::test {
namespace {

// Paths are relative to the repo. The bug is a file of its own, the other item a README inside its
// own folder, which lets a test take away the folder as a whole.
const QString bugPath = QStringLiteral(".plans/bugs/BUG-brave-otter-7K2M.md");
const QString folderItem = QStringLiteral(".plans/features/FEAT-sunny-heron-4KQ2-trail-map/README.md");

class ContentAreaTest : public AssistantFixture {
protected:
    // The desktop hooks are global, and a test may have left lambdas in them that refer to its own
    // local variables.
    ~ContentAreaTest() override { resetDesktopHooks(); }

    // Builds the area over the repo as the fixture left it.
    ContentAreaView& build()
    {
        // Has to come first: the workspace and assistant used below exist only after it.
        open();
        findBar = std::make_unique<FindBarModel>(*workspace, [] { return nullptr; });
        ContentAreaHooks hooks{
            new QWidget,
            [this](Document& document) -> EditorStatus& {
                // Made the first time a document is asked for, then handed out again, so a test
                // that looks it up in the map changes the same object the view shows. The pointer
                // keeps its address fixed as the map grows.
                std::unique_ptr<EditorStatus>& status = statuses[&document];
                if (!status) status = std::make_unique<EditorStatus>(clock_);
                return *status;
            },
            [this](const QList<QUrl>& urls) { dropped.append(urls); },
            {},
            {},
        };
        // Named before the hooks are moved away; the tests recognise the editor's widget by this
        // name.
        hooks.editorHost->setObjectName("editorHost");
        area = std::make_unique<ContentAreaView>(*workspace, *assistant, *findBar, std::move(hooks));
        return *area;
    }

    // The opened document also becomes the selected one, which the tests below count on.
    Document& openDocument(const QString& path)
    {
        Document* document = workspace->open(path, true);
        EXPECT_NE(document, nullptr) << path.toStdString();
        return *document;
    }

    static QStringList titles(const QList<QPushButton*>& buttons)
    {
        QStringList texts;
        for (const QPushButton* button : buttons) texts.append(button->text());
        return texts;
    }

    // Asks whether the piece would be visible if the area were, so most tests never have to show a
    // window.
    bool shows(const QWidget& piece) const { return piece.isVisibleTo(area.get()); }

    // The order matters on the way down: members are destroyed last to first, so the area goes
    // before the find bar model and the statuses it refers to.
    std::unique_ptr<FindBarModel> findBar;
    std::map<Document*, std::unique_ptr<EditorStatus>> statuses;
    QList<QList<QUrl>> dropped;
    std::unique_ptr<ContentAreaView> area;
};

// Removes parts of the repo step by step and checks which buttons the empty state then offers.
TEST_F(ContentAreaTest, EmptyStateOffersWhatTheRepoLacks)
{
    struct Case {
        const char* remove;
        QStringList buttons;
        bool tooltipNamesSpec;
    };
    // The cases build on each other and can't be reordered: the folder removed in the second is
    // still missing in the third, which is why that one offers to set up both spec.md and the
    // plans.
    const Case cases[] = {
        {"", {"New Feature\u2026", "New Bug\u2026", "New Task\u2026"}, false},
        {".plans", {"Set Up Repo (plans)", "New Agendo Folder\u2026"}, false},
        {"spec.md", {"Set Up Repo (spec.md and plans)", "New Agendo Folder\u2026"}, true},
    };
    for (const Case& c : cases) {
        if (*c.remove) std::filesystem::remove_all(file(c.remove));
        // Each case opens the repo anew, as it now is.
        area.reset();
        // Taken down from user to used: the area first, then the find bar model built on the
        // workspace, and the workspace last.
        findBar.reset();
        assistant.reset();
        workspace.reset();
        ContentAreaView& view = build();
        EmptyStateView& empty = view.emptyState();
        EXPECT_EQ(titles(empty.buttons()), c.buttons) << c.remove;
        EXPECT_EQ(view.shownInEditorArea(), &empty);
        EXPECT_FALSE(shows(view.tabBar()) || shows(view.statusBar()) || shows(view.findBar()));
        // Two buttons mean that the setup offer is showing; its first button carries the tooltip,
        // and the headline changes with it.
        if (c.buttons.size() == 2) {
            EXPECT_EQ(empty.buttons()[0]->toolTip().contains("spec.md"), c.tooltipNamesSpec) << c.remove;
            EXPECT_EQ(empty.headline().text(), "This repo has no agendo folders yet");
        }
    }
}

// The closing loop asks for the first tab anew each time, since every close shortens the list. It
// ends because no document here has unsaved text that could keep its tab open.
TEST_F(ContentAreaTest, FirstTabBringsThePiecesAndClosingTheLastTakesThemAway)
{
    ContentAreaView& view = build();
    Document& item = openDocument(folderItem);
    EXPECT_TRUE(shows(view.tabBar()));
    EXPECT_TRUE(shows(view.statusBar()));
    EXPECT_EQ(view.shownInEditorArea()->objectName(), "editorHost");
    EXPECT_NE(view.documentViews().header(), nullptr);
    // Showing attachments is a setting of the document and not of the area: the other tab opens on
    // its text, and coming back to this one brings the attachments again.
    item.setShowAttachments(true);
    EXPECT_EQ(view.shownInEditorArea(), view.documentViews().attachmentsTab());
    openDocument(bugPath);
    EXPECT_EQ(view.shownInEditorArea()->objectName(), "editorHost") << "the other tab shows its own text";
    workspace->setSelectedID(item.id());
    EXPECT_EQ(view.shownInEditorArea(), view.documentViews().attachmentsTab());
    while (!workspace->tabs().isEmpty()) workspace->close(*workspace->tabs().first());
    EXPECT_EQ(view.shownInEditorArea(), &view.emptyState());
    EXPECT_FALSE(shows(view.tabBar()) || shows(view.statusBar()));
}

// The tabs are built directly, outside the bar, so that selection and hovering can be set freely
// for each case.
TEST_F(ContentAreaTest, TabSlotShowsTheUnsavedMarkUnlessHoveredElseTheCloseButtonWhenHoveredOrSelected)
{
    build();
    using Slot = TabItemView::Slot;
    struct Case {
        bool dirty, hovering, selected;
        Slot slot;
    };
    // All eight combinations of the three flags.
    const Case cases[] = {
        {false, false, false, Slot::empty},      {false, false, true, Slot::closeButton},
        {false, true, false, Slot::closeButton}, {false, true, true, Slot::closeButton},
        {true, false, false, Slot::unsavedMark}, {true, false, true, Slot::unsavedMark},
        {true, true, false, Slot::closeButton},  {true, true, true, Slot::closeButton},
    };
    Document& document = openDocument(bugPath);
    const QString clean = document.text();
    for (const Case& c : cases) {
        // A clean case puts the first text back and saves it, so the document counts as unchanged
        // whatever came before. The assertion below makes sure of the starting state, without
        // which the slot would prove nothing.
        document.setText(c.dirty ? clean + "\nmore\n" : clean);
        if (!c.dirty) document.save();
        ASSERT_EQ(document.isDirty(), c.dirty);
        // Selection is passed in and not read from the workspace, where this document stays
        // selected throughout. Each tab is new, so its first look comes from the constructor's own
        // refresh.
        TabItemView tab(*workspace, document, c.selected, {}, {});
        if (c.hovering) {
            // Sent by hand, as no real pointer is over a tab that was never shown.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QCoreApplication::sendEvent(&tab, &enter);
        }
        EXPECT_EQ(tab.slot(), c.slot) << c.dirty << c.hovering << c.selected;
        EXPECT_EQ(tab.title().font().weight(), c.selected ? QFont::DemiBold : QFont::Normal);
        if (c.hovering) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&tab, &leave);
            // Leaving must restore what the flags alone give: the mark if dirty, else the close
            // button if selected, else nothing.
            EXPECT_EQ(tab.slot(), c.dirty ? Slot::unsavedMark : c.selected ? Slot::closeButton : Slot::empty);
        }
    }
}

// One tab lives through the whole test, so each change of its look must come from the document's
// signals.
TEST_F(ContentAreaTest, ATabWhoseFileIsGoneHasItsTitleStruckThrough)
{
    build();
    Document& document = openDocument(bugPath);
    // The edit gives the saves below something to write.
    document.setText(document.text() + "\nmore\n");
    TabItemView tab(*workspace, document, true, {}, {});
    EXPECT_FALSE(tab.title().font().strikeOut());

    std::filesystem::remove(file(bugPath));
    // A plain save doesn't bring a vanished file back: it fails and the document notes that the
    // file is gone.
    EXPECT_FALSE(document.save());
    EXPECT_TRUE(tab.title().font().strikeOut());
    EXPECT_TRUE(tab.toolTip().endsWith("(moved or deleted outside Agendo Scoutry)")) << tab.toolTip().toStdString();

    // A save the user asked for writes the file again, which takes back both the strike-through
    // and the remark in the tooltip.
    EXPECT_TRUE(document.save(SavePurpose::asked));
    EXPECT_FALSE(tab.title().font().strikeOut());
    EXPECT_EQ(tab.toolTip(), document.displayName());
}

// Goes through the bar itself, from the workspace's list to the tabs and from a tab back to the
// workspace.
TEST_F(ContentAreaTest, TabBarFollowsTabsAndAClickSelects)
{
    ContentAreaView& view = build();
    Document& bug = openDocument(bugPath);
    openDocument(folderItem);
    const QList<TabItemView*> tabs = view.tabBar().items();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0]->toolTip(), bug.displayName());
    EXPECT_EQ(tabs[0]->accessibleName(), bug.displayName());
    // Delivered straight to the first tab, which was not the selected one, as the second document
    // was opened after it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 10), QPointF(60, 10), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(tabs[0], &press);
    EXPECT_EQ(workspace->selected(), &bug);
    // The tabs are fetched again: the selection above made the bar replace them, and the list
    // taken earlier points at discarded ones.
    view.tabBar().items()[1]->closeButton().click();
    EXPECT_EQ(workspace->tabs(), QList<Document*>{&bug});
    EXPECT_EQ(view.tabBar().items().size(), 1);
}

// Chooses tabs from the all-tabs menu at several widths and waits each time for the chosen one to
// come fully into view.
TEST_F(ContentAreaTest, EveryTabIsReachableAndTheSelectedOneInViewAtEveryWidth)
{
    ContentAreaView& view = build();
    view.resize(1080, 600);
    view.show();
    QList<Document*> documents;
    // At 90 pixels or more each, 15 tabs need at least 1350, more than the widest size tried here,
    // so the menu button must show at each width.
    for (int i = 0; i < 15; ++i) {
        const QString path = QStringLiteral("pages/page-%1.md").arg(i);
        std::filesystem::create_directories(file(path).parent_path());
        std::ofstream(file(path)) << "# A page with a long title, number " << i << "\n";
        documents.append(&openDocument(path));
    }
    TabBarView& bar = view.tabBar();
    // Polled while the bar catches up, so a selection without a matching tab counts as not yet and
    // doesn't end the test. The index serves both lists because the bar keeps the workspace's
    // order.
    const auto selectedInView = [&] {
        const qsizetype index = workspace->tabs().indexOf(workspace->selected());
        if (index < 0 || index >= bar.items().size()) return false;
        const TabItemView* tab = bar.items()[index];
        const QWidget* viewport = bar.strip().viewport();
        // The tab's rectangle is mapped into the viewport and must lie inside it whole; a tab cut
        // off at an edge fails.
        return tab->isVisible() && viewport->rect().contains(QRect(tab->mapTo(viewport, QPoint(0, 0)), tab->size()));
    };
    // The content area's width with the assistant panel hidden and shown, and at its least.
    for (const int width : {1080, 780, 360, 1080}) {
        view.resize(width, 600);
        // Last, first and eighth: both ends of the scroll range and a place between them.
        for (Document* chosen : {documents.last(), documents.first(), documents[7]}) {
            const QList<MenuEntry> menu = allTabsMenu(*workspace);
            ASSERT_EQ(menu.size(), documents.size());
            const MenuEntry* entry = findEntry(menu, chosen->displayName());
            ASSERT_NE(entry, nullptr);
            entry->action();
            EXPECT_EQ(workspace->selected(), chosen);
            // Layout and scroll range change only as events are handled, so the result is waited
            // for.
            EXPECT_TRUE(QTest::qWaitFor(selectedInView, 2000)) << width << " " << chosen->path().toStdString();
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar.allTabsButton().isVisible(); }, 2000)) << width;
            // Needs a fresh menu, since the one above recorded the selection from before the
            // choice.
            EXPECT_EQ(*findEntry(allTabsMenu(*workspace), chosen->displayName())->checked, true);
        }
    }
    // The newest tab, selected as it opens, and a narrowing with it selected.
    Document& newest = openDocument("spec.md");
    EXPECT_TRUE(QTest::qWaitFor(selectedInView, 2000));
    view.resize(780, 600);
    EXPECT_TRUE(QTest::qWaitFor(selectedInView, 2000));
    for (Document* document : documents) workspace->close(*document);
    EXPECT_EQ(workspace->tabs(), QList<Document*>{&newest});
    // What is left needs far less than the 780 pixels of the view, so the button must go again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.allTabsButton().isVisible(); }, 2000)) << "one tab fits";
}

// A save the program started that fails shows it with the tab, red and in its tooltip, until
// a save writes the file.
TEST_F(ContentAreaTest, ATabWhoseSaveFailedSaysSoUntilItIsWritten)
{
    build();
    Document& document = openDocument(bugPath);
    document.setText(document.text() + "\nmore\n");
    TabItemView tab(*workspace, document, true, {}, {});
    // Taken before the failure, to compare with during it and after.
    const QColor plain = tab.title().palette().color(QPalette::WindowText);
    const std::string original = read(bugPath);
    const std::filesystem::path folder = file(bugPath).parent_path();
    // A plain file in the folder's place means the document can be neither written nor given its
    // folder back.
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";

    EXPECT_FALSE(document.save());
    // A save the program starts on its own raises no alert; the tab is where the failure shows.
    EXPECT_TRUE(dialogs.shownAlerts().isEmpty());
    EXPECT_NE(tab.title().palette().color(QPalette::WindowText), plain);
    EXPECT_TRUE(tab.toolTip().contains("(Couldn't save \u201C" + bugPath + "\u201D")) << tab.toolTip().toStdString();
    // The failure reaches a screen reader in the same words.
    EXPECT_EQ(tab.accessibleName(), tab.toolTip());

    // The plain file has to go before a folder of that name can be made. The document's file is
    // put back too, since a plain save fails while it is missing.
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(file(bugPath)) << original;
    EXPECT_TRUE(document.save());
    EXPECT_EQ(tab.title().palette().color(QPalette::WindowText), plain);
    // The bare name shows that neither the failure nor a missing file is still noted.
    EXPECT_EQ(tab.toolTip(), document.displayName());
}

// Sets up a failure in the middle of the command: of the two tabs to be closed, the first can't be
// saved and the second can.
TEST_F(ContentAreaTest, CloseOtherTabsLeavesAnUnsavableTabOpenAndSelected)
{
    build();
    Document& kept = openDocument(bugPath);
    Document& unsavable = openDocument(folderItem);
    Document& saved = openDocument("spec.md");
    unsavable.setText(unsavable.text() + "\nlost edit\n");
    saved.setText(saved.text() + "\nsaved edit\n");
    // The item's folder becomes a plain file: its README can no longer be written.
    const std::filesystem::path folder = file(folderItem).parent_path();
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";

    const QList<MenuEntry> menu = tabMenu(*workspace, kept, {});
    const MenuEntry* closeOthers = findEntry(menu, "Close Other Tabs");
    ASSERT_NE(closeOthers, nullptr);
    // The answer is laid ready beforehand, because the alert comes up while the action runs.
    dialogs.answerAlert(0);
    closeOthers->action();
    // A single alert: the tab that could be saved closed without one.
    ASSERT_EQ(dialogs.shownAlerts().size(), 1);
    EXPECT_TRUE(dialogs.shownAlerts()[0].message.startsWith("Couldn't save"));
    EXPECT_EQ(workspace->tabs(), (QList<Document*>{&kept, &unsavable}));
    // The tab that failed is selected, not the one whose menu was used.
    EXPECT_EQ(workspace->selected(), &unsavable);
    // This tab comes after the failing one, so its edit on disk proves that the command went on.
    EXPECT_NE(read("spec.md").find("saved edit"), std::string::npos);
}

TEST_F(ContentAreaTest, TabMenuExportsRevealsAndCopiesTheRepoRelativePath)
{
    build();
    Document& item = openDocument(folderItem);
    QStringList revealed;
    QString copied;
    // Recorders take the place of the real desktop actions, so nothing opens and the clipboard
    // stays as it is. The fixture's destructor puts the hooks back.
    desktopHooks().reveal = [&](const QStringList& paths) { revealed = paths; };
    desktopHooks().copyText = [&](const QString& text) { copied = text; };
    QStringList exported;
    const QList<MenuEntry> menu = tabMenu(*workspace, item, [&](const QString& path) { exported.append(path); });
    QStringList shown;
    // Dividers have no title to compare, so a dash stands for them and their place is checked with
    // the rest.
    for (const MenuEntry& entry : menu) shown.append(entry.kind == MenuEntry::Kind::divider ? "-" : entry.title);
    EXPECT_EQ(shown, (QStringList{"Close Tab", "Close Other Tabs", "-", "Export as PDF\u2026", "Reveal in File Manager",
                                  "Copy Path"}));
    // Skips the two close entries and the divider, leaving export, reveal and copy to run with the
    // tab still open.
    for (const MenuEntry& entry : menu.mid(3)) entry.action();
    EXPECT_EQ(exported, QStringList{folderItem});
    // Only the file manager gets the location on disk; the other two receive the path within the
    // repo.
    EXPECT_EQ(revealed, QStringList{qPath(file(folderItem))});
    EXPECT_EQ(copied, folderItem);
}

TEST_F(ContentAreaTest, StatusBarTexts)
{
    ContentAreaView& view = build();
    Document& document = openDocument(bugPath);
    // The view must have asked for this document's status by now; at() throws if it hasn't.
    EditorStatus& status = *statuses.at(&document);
    struct Case {
        EditorMode mode;
        qsizetype words, line, column;
        bool selection;
        int diagrams;
        QStringList texts;
    };
    // Diagrams are counted in split and preview but not in source, where 3 of them leave no text.
    // One is named in the singular and none leaves the text out. The preview has no caret and
    // shows its own name in that place.
    const Case cases[] = {
        {EditorMode::source, 1, 1, 1, false, 3, {"1 words", "1 characters", "1 min read", "Ln 1, Col 1"}},
        {EditorMode::source, 1234, 12, 5, true, 0, {"Selection:", "1234 words", "1234 characters", "1 min read", "Ln 12, Col 5"}},
        {EditorMode::split, 2, 3, 4, false, 1, {"2 words", "2 characters", "1 min read", "1 diagram", "Ln 3, Col 4"}},
        {EditorMode::split, 2, 3, 4, false, 3, {"2 words", "2 characters", "1 min read", "3 diagrams", "Ln 3, Col 4"}},
        {EditorMode::split, 2, 3, 4, false, 0, {"2 words", "2 characters", "1 min read", "Ln 3, Col 4"}},
        {EditorMode::preview, 2, 3, 4, false, 3, {"2 words", "2 characters", "1 min read", "3 diagrams", "Preview"}},
    };
    for (const Case& c : cases) {
        view.setMode(c.mode);
        // The same number serves as words and characters, with a reading time of one minute, hence
        // 1234 in both texts.
        status.setStats({c.words, c.words, 1});
        status.setCaret(c.line, c.column, c.selection);
        view.setDiagramCount(c.diagrams);
        EXPECT_EQ(view.statusBar().shownTexts(), c.texts) << c.texts.join(" | ").toStdString();
    }
    view.setMode(EditorMode::source);
    status.beginBusy();
    status.show("Attached 2 files.", 5);
    // The first three texts are the counts and the reading time; the busy note and the message
    // come between them and the caret.
    EXPECT_EQ(view.statusBar().shownTexts().mid(3), (QStringList{"Adding image\u2026", "Attached 2 files.", "Ln 3, Col 4"}));
    // The status runs on the fixture's clock, so the message's five seconds pass without waiting.
    // Ending the busy state takes the other note away.
    clock_.advance(std::chrono::seconds(5));
    status.endBusy();
    EXPECT_EQ(view.statusBar().shownTexts().mid(3), QStringList{"Ln 3, Col 4"});
}

// Separates the wish to have the find bar from its being on screen.
TEST_F(ContentAreaTest, FindBarLeavesWithThePreviewAndComesBack)
{
    ContentAreaView& view = build();
    openDocument(bugPath);
    findBar->setShown(true);
    EXPECT_TRUE(shows(view.findBar()));
    view.setMode(EditorMode::preview);
    EXPECT_FALSE(shows(view.findBar()));
    // The preview hides the view but leaves the model's flag set, which is how the bar returns in
    // split mode without being asked for again.
    EXPECT_TRUE(findBar->isShown());
    view.setMode(EditorMode::split);
    EXPECT_TRUE(shows(view.findBar()));
    findBar->setShown(false);
    EXPECT_FALSE(shows(view.findBar()));
}

// The widget a drag over `piece` reaches: the first one up from it that takes drops.
QWidget* dropTargetOf(QWidget* piece)
{
    while (piece && !piece->acceptDrops()) piece = piece->parentWidget();
    // Null when nothing up to the top takes drops, which the test below reports with the piece's
    // name.
    return piece;
}

// Plays a whole drag over each piece by hand: text that is refused, files that enter and leave,
// then files that are dropped.
TEST_F(ContentAreaTest, FilesDroppedOnAnyPieceGoToTheWindowWithTheOutlineMeanwhile)
{
    ContentAreaView& view = build();
    openDocument(bugPath);
    // The find bar has to be showing, as two of the pieces belong to it.
    findBar->showFind(true);
    QWidget* outline = view.findChild<QWidget*>("dropOutline");
    ASSERT_NE(outline, nullptr);
    const QList<QUrl> urls{QUrl::fromLocalFile(qPath(file(bugPath))), QUrl::fromLocalFile("/tmp/report.pdf")};
    QMimeData files;
    files.setUrls(urls);
    QMimeData text;
    text.setText("words");

    // value(0) gives null for an empty bar, so a missing tab ends in the assertion below.
    const struct {
        const char* name;
        QWidget* piece;
    } pieces[] = {
        {"tab bar", view.tabBar().items().value(0)},
        {"header", view.documentViews().header()},
        {"editor area", view.shownInEditorArea()},
        {"find bar", &view.findBar()},
        {"find field", &view.findBar().findField()},
        {"action strip", view.documentViews().strip()},
        {"status bar", &view.statusBar()},
    };
    for (const auto& p : pieces) {
        ASSERT_NE(p.piece, nullptr) << p.name;
        QWidget* target = dropTargetOf(p.piece);
        ASSERT_NE(target, nullptr) << p.name << " takes no drops";
        // Plain text is the counter-check: the find field takes it as input, the other targets
        // must turn it down.
        QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &textEnter);
        EXPECT_EQ(textEnter.isAccepted(), target == &view.findBar().findField()) << p.name << ": only fields take text";

        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << p.name;
        EXPECT_TRUE(outline->isVisibleTo(&view)) << p.name;
        // Leaving without a drop has to clear the outline as well.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target, &leave);
        EXPECT_FALSE(outline->isVisibleTo(&view)) << p.name;

        // The application delivers a drop only to the widget that took the drag's entry.
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_FALSE(outline->isVisibleTo(&view)) << p.name;
        EXPECT_TRUE(drop.isAccepted()) << p.name;
        EXPECT_TRUE(dropped.isEmpty()) << p.name << ": handed over once the files are read";
        // The drop is accepted at once but its files are passed on later, from the event loop.
        // Running it delivers them, and they must arrive once and in order.
        QCoreApplication::processEvents();
        EXPECT_EQ(dropped, QList<QList<QUrl>>{urls}) << p.name;
        // Emptied so that the next piece is judged by its own drop alone.
        dropped.clear();
    }
    // The field accepts dropped text, so files let through to it could have ended up there as
    // their addresses.
    EXPECT_EQ(view.findBar().findField().text(), "") << "a file is no text to find";
}

}  // namespace
}  // namespace agendo::ui::test
