// The item list over a copy of the demo repo with the real workspace: the
// selection and the open document follow each other, the filter menu and
// the done-filter banner count the folder, an empty folder offers the types
// its kind takes, and a shared id shows in orange.
#include "accessible_tree.h"
#include "assistant_fixtures.h"

#include "kit/palette_roles.h"
#include "model/document.h"
#include "views/items/item_filter_menu.h"
#include "views/items/item_list_model.h"
#include "views/items/item_list_view.h"
#include "views/items/item_row_delegate.h"
#include "views/items/item_rows_view.h"
#include "views/items/selection_bar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace agendo::ui::test {
namespace {

// The tests rely on the state of these two bugs: the otter is open and has a checklist with 2 of 3
// done, the moth is fixed and counts as done.
const QString bugs = QStringLiteral(".plans/bugs");
const QString bravePath = QStringLiteral(".plans/bugs/BUG-brave-otter-7K2M.md");
const QString mothPath = QStringLiteral(".plans/bugs/BUG-lazy-moth-2PX9.md");

// The view is created in show(), so click(), viewSelection() and other uses of it need show()
// first.
class ItemListViewTest : public AssistantFixture {
protected:
    // The folder is selected and loaded before the view is built, so the view starts on a filled
    // workspace. The fixed size gives the rows the geometry that mouse clicks and pixel checks
    // depend on. A timeout in selectFolder() is recorded as a failure but doesn't stop this
    // method, since ASSERT leaves only the function it stands in.
    ItemListView& show(const QString& folder)
    {
        AssistantModel& assistant = open();
        selectFolder(folder);
        view = std::make_unique<ItemListView>(assistant, ExportPdf{});
        view->resize(320, 600);
        view->show();
        settle();
        return *view;
    }

    void selectFolder(const QString& folder)
    {
        // The spy must exist before the folder changes, or a signal sent during the call would be
        // missed. For the same reason wait() runs only when nothing has arrived: it wants a
        // further signal and would time out after one that has already come.
        QSignalSpy loaded(workspace.get(), &Workspace::itemsLoaded);
        workspace->setSelectedFolder(folder);
        // Every read applied from now on is of this folder (older ones are dropped), an empty one too.
        if (loaded.isEmpty()) {
            ASSERT_TRUE(loaded.wait(workerLimitMs));
        }
    }

    void settle()
    {
        // Handling one event may post another, so a single round may not be enough. This doesn't
        // wait for work on other threads; tests that depend on such work wait for a signal.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    // Sends a real mouse click to the middle of the row, so the view's own handling of modifiers
    // is tested too. The row must be in the filtered list: rowOf() is negative for a hidden item,
    // and the check then leaves this helper while the calling test goes on.
    void click(const QString& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ItemRowsView& list = view->list();
        const int row = view->rows().rowOf(path);
        ASSERT_GE(row, 0) << path.toStdString();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualRect(view->rows().index(row)).center());
        settle();
    }

    // Empty when no document is open, so a comparison with a path fails cleanly instead of
    // following a null pointer.
    QString openPath() const { return workspace->selected() ? workspace->selected()->path() : QString(); }

    // What the list itself has selected, read from its selection model. Tests compare it beside
    // workspace->selectedItemPaths() to show that both sides agree. As a set it ignores the order
    // of the indexes.
    QSet<QString> viewSelection() const
    {
        QSet<QString> paths;
        for (const QModelIndex& index : view->list().selectionModel()->selectedIndexes())
            paths.insert(index.data(ItemListModel::mdPathRole).toString());
        return paths;
    }

    std::unique_ptr<ItemListView> view;
};

TEST_F(ItemListViewTest, ClickOpensCtrlClickExtendsClearKeepsTheDocument)
{
    show(bugs);
    click(bravePath);
    EXPECT_EQ(openPath(), bravePath) << "a click opens";
    // isVisibleTo() asks about the bar relative to the view, so the answer doesn't depend on the
    // window really being on screen.
    EXPECT_FALSE(view->selectionBar().isVisibleTo(view.get()));

    click(mothPath, Qt::ControlModifier);
    EXPECT_EQ(workspace->selectedItemPaths(), (QSet<QString>{bravePath, mothPath}));
    EXPECT_EQ(openPath(), bravePath) << "extending opens nothing";
    EXPECT_EQ(workspace->tabs().size(), 1);
    EXPECT_TRUE(view->selectionBar().isVisibleTo(view.get()));
    EXPECT_EQ(view->selectionBar().countLabel()->text(), QStringLiteral("2 selected"));

    view->selectionBar().clearButton()->click();
    settle();
    // Clearing shrinks the selection to the open document, the otter, and not to nothing; the moth
    // was only added with Ctrl.
    EXPECT_EQ(workspace->selectedItemPaths(), QSet<QString>{bravePath});
    EXPECT_EQ(viewSelection(), QSet<QString>{bravePath}) << "the open document's row stays selected";
}

// Here the change starts in the workspace, not with a click, and the list has to follow it.
TEST_F(ItemListViewTest, ChoosingADocumentSelectsItsRow)
{
    show(bugs);
    click(bravePath);
    workspace->open(mothPath, true);
    settle();
    EXPECT_EQ(workspace->selectedItemPaths(), QSet<QString>{mothPath});
    EXPECT_EQ(viewSelection(), QSet<QString>{mothPath});
    // Back to the first tab: its row again.
    workspace->setSelectedID(workspace->documentFor(bravePath)->id());
    settle();
    EXPECT_EQ(viewSelection(), QSet<QString>{bravePath});
}

// The selection goes from both bugs, through the open filter that hides the moth, to the moth
// alone when Ctrl takes the otter out, and to the otter alone after a plain click. A view that
// reported only its visible rows would lose the moth at the Ctrl-click.
TEST_F(ItemListViewTest, AHiddenSelectedItemStaysSelectedWhenTheSelectionIsExtended)
{
    show(bugs);
    click(bravePath);
    click(mothPath, Qt::ControlModifier);
    workspace->setItemFilter(ItemFilter::open);
    settle();
    // The later steps mean something only if the moth really is hidden, so the test stops here
    // otherwise.
    ASSERT_LT(view->rows().rowOf(mothPath), 0) << "the fixed bug is hidden";
    EXPECT_EQ(workspace->selectedItemPaths().size(), 2);
    // Extending keeps the hidden one; a plain click replaces it all and opens.
    click(bravePath, Qt::ControlModifier);
    EXPECT_EQ(workspace->selectedItemPaths(), QSet<QString>{mothPath});
    click(bravePath);
    EXPECT_EQ(workspace->selectedItemPaths(), QSet<QString>{bravePath});
}

TEST_F(ItemListViewTest, FilterMenuAndDoneBannerCountTheFolder)
{
    show(bugs);
    // The folder has two bugs and one is done, which gives 2, 2 - 1 = 1 and 1.
    EXPECT_EQ(view->filterMenu().entryTitles(),
              (QStringList{"All Items (2)", "Open Items (Hide Done) (1)", "Done Items Only (1)"}));
    EXPECT_FALSE(view->doneBanner().isVisibleTo(view.get()));
    EXPECT_EQ(view->filterMenu().accessibleName(), QStringLiteral("Item filter: All Items"));

    workspace->setItemFilter(ItemFilter::open);
    settle();
    EXPECT_TRUE(view->doneBanner().isVisibleTo(view.get()));
    EXPECT_EQ(view->doneBannerText().text(), QStringLiteral("1 done item hidden"));
    EXPECT_EQ(view->rows().rowCount(), 1);
    EXPECT_EQ(view->filterMenu().accessibleName(), QStringLiteral("Item filter: Open Items (Hide Done)"));

    workspace->setItemFilter(ItemFilter::done);
    settle();
    EXPECT_EQ(view->doneBannerText().text(), QStringLiteral("Showing done items only"));
    // The button is found by its object name; if that changes, findChild() returns null and this
    // line crashes.
    view->doneBanner().findChild<QToolButton*>(QStringLiteral("showAllItems"))->click();
    EXPECT_EQ(workspace->itemFilter(), ItemFilter::all);
}

TEST_F(ItemListViewTest, TheFilterFieldAndItsClearButton)
{
    show(bugs);
    EXPECT_FALSE(view->clearFilterButton().isVisibleTo(view.get()));
    // Keys go to the field one by one, as when typing, and the workspace must have the whole text
    // before any filter result is in.
    QTest::keyClicks(&view->filterField(), QStringLiteral("moth"));
    EXPECT_EQ(workspace->filterText(), QStringLiteral("moth"));
    EXPECT_TRUE(view->clearFilterButton().isVisibleTo(view.get()));
    // Filtering may still be running after the last key. The loop asks isFiltering() before each
    // wait, so a run that has already ended isn't waited for, and a signal that comes while
    // filtering goes on doesn't end the loop early.
    QSignalSpy filtered(workspace.get(), &Workspace::filteredItemsChanged);
    while (workspace->isFiltering()) ASSERT_TRUE(filtered.wait(workerLimitMs));
    settle();
    EXPECT_EQ(view->rows().rowCount(), 1);
    view->clearFilterButton().click();
    EXPECT_EQ(workspace->filterText(), QString());
    EXPECT_EQ(view->filterField().text(), QString());
    EXPECT_FALSE(view->clearFilterButton().isVisibleTo(view.get()));
}

TEST_F(ItemListViewTest, EmptyFolderOffersTheTypesItsKindTakesAndPlaceholders)
{
    // Both folders hold nothing but their settings file, so they are agendo folders without items.
    // They are written before show() opens the workspace.
    repo_.put("empty-mixed/.agendo.toml", "kind = \"mixed\"\nformat = 1\n");
    repo_.put("empty-bugs/.agendo.toml", "kind = \"bugs\"\nformat = 1\n");
    show(QStringLiteral("empty-mixed"));
    // Lists only the buttons that count as visible in the overlay, so one that is kept but hidden
    // for the folder's kind doesn't appear. The titles come in the order of the child widgets,
    // which the comparisons rely on.
    auto buttons = [&] {
        QStringList titles;
        for (const QPushButton* button : view->emptyFolderOverlay().findChildren<QPushButton*>())
            if (button->isVisibleTo(&view->emptyFolderOverlay())) titles.append(button->text());
        return titles;
    };
    EXPECT_TRUE(view->emptyFolderOverlay().isVisibleTo(view.get()));
    EXPECT_EQ(buttons(), (QStringList{"New Feature…", "New Bug…", "New Task…"}));
    // Screen readers and UI automation reach them too.
    const QStringList nodes = accessibleNodes(*view);
    for (const char* node :
         {"StaticText No items in empty-mixed", "Button New Feature…", "Button New Bug…", "Button New Task…"})
        EXPECT_TRUE(nodes.contains(QString::fromUtf8(node))) << node << "\n" << nodes.join('\n').toStdString();
    // Side by side where they fit, stacked at the narrowest sidebar; never cut off.
    for (const auto& [width, oneRow] : {std::pair{600, true}, std::pair{240, false}}) {
        view->resize(width, 600);
        settle();
        const QWidget* viewport = view->list().viewport();
        // Collects the distinct top edges of the buttons: one value means side by side, more than
        // one means stacked.
        QSet<int> rows;
        for (const QPushButton* button : view->emptyFolderOverlay().findChildren<QPushButton*>()) {
            // The position goes through global coordinates because mapTo() works only towards a
            // parent, and the viewport needn't be one of the button's. The overlay is one, so
            // mapTo() serves further down.
            const QRect place(viewport->mapFromGlobal(button->mapToGlobal(QPoint())), button->size());
            EXPECT_TRUE(viewport->rect().contains(place)) << width << " " << button->text().toStdString();
            const QWidget& overlay = view->emptyFolderOverlay();
            EXPECT_TRUE(overlay.rect().contains(QRect(button->mapTo(&overlay, QPoint()), button->size())))
                << width << " " << button->text().toStdString() << ": cut off by the overlay";
            // A button narrower than its size hint would lie inside the overlay and still cut its
            // title short.
            EXPECT_GE(button->width(), button->sizeHint().width()) << width << " " << button->text().toStdString();
            rows.insert(place.y());
        }
        EXPECT_EQ(rows.size() == 1, oneRow) << width;
    }
    // The same view now shows a folder of another kind, so the feature and task buttons of the
    // mixed folder must be gone.
    selectFolder(QStringLiteral("empty-bugs"));
    settle();
    EXPECT_EQ(buttons(), QStringList{"New Bug…"});

    // All hidden by the filter: an empty list, but no overlay.
    selectFolder(bugs);
    workspace->setItemFilter(ItemFilter::done);
    workspace->setFilterText(QStringLiteral("no such words anywhere"));
    QSignalSpy filtered(workspace.get(), &Workspace::filteredItemsChanged);
    while (workspace->isFiltering()) ASSERT_TRUE(filtered.wait(workerLimitMs));
    settle();
    EXPECT_EQ(view->rows().rowCount(), 0);
    EXPECT_FALSE(view->emptyFolderOverlay().isVisibleTo(view.get()));

    // Set directly, since selectFolder() takes a folder and waits for its items to load.
    workspace->setSelectedFolder(std::nullopt);
    settle();
    EXPECT_TRUE(view->placeholder().isVisibleTo(view.get()));
    EXPECT_EQ(view->placeholder().text(), QStringLiteral("Select an agendo folder"));
}

TEST_F(ItemListViewTest, ASharedIdIsPaintedOrange)
{
    // The copy repeats the otter's whole text, its id included, under another file name, which
    // makes the id a shared one.
    repo_.put(".plans/bugs/BUG-copy.md", read(bravePath));
    show(bugs);
    ASSERT_FALSE(workspace->duplicates().isEmpty());
    EXPECT_TRUE(view->rows().isDuplicate(bravePath));
    EXPECT_FALSE(view->rows().isDuplicate(mothPath));
    // Orange pixels in the id line of the duplicate's row, none in the other's.
    const QImage image = view->list().viewport()->grab().toImage();
    const QColor orange = paletteColor(PaletteRole::orange, view->palette());
    // Scans the top third of the row, from 28 to 140 pixels in from its left edge, and stops at
    // the image's edge. Row geometry is in widget units but the grabbed image is in device pixels,
    // so at a ratio of 2 the point x = 50 is read at pixel 100.
    auto orangeIn = [&](const QString& path) {
        const QRect row = view->list().visualRect(view->rows().index(view->rows().rowOf(path)));
        int count = 0;
        const qreal ratio = image.devicePixelRatio();
        for (int y = row.top(); y < row.top() + row.height() / 3; ++y)
            for (int x = row.left() + 28; x < row.left() + 140 && x < image.width() / ratio; ++x) {
                const QColor pixel = image.pixelColor(int(x * ratio), int(y * ratio));
                // Letter edges are blended with the background, so red and green may each be up to
                // 39 off, and blue only has to stay below 90.
                count += std::abs(pixel.red() - orange.red()) < 40 && std::abs(pixel.green() - orange.green()) < 40 &&
                         pixel.blue() < 90;
            }
        return count;
    };
    // A few matching pixels are enough for the shared id, as thin letters have few in the pure
    // colour. The other row must have none.
    EXPECT_GT(orangeIn(bravePath), 3);
    EXPECT_EQ(orangeIn(mothPath), 0);
}

// The checklist bar (2 of 3 done) sits at the row's foot, from the title's left edge: its
// filled part stands out from the unfilled part and from the row, selected or not. On the
// selection's accent colour the status chip keeps the text background under its tint.
TEST_F(ItemListViewTest, ASelectedRowKeepsItsChecklistFillAndItsStatusChip)
{
    show(bugs);
    // Adds up the differences of the three channels: 0 for equal colours, 765 between black and
    // white. The limit of 120 used below is thus about a sixth of the full range.
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // The unselected pass has to come first, because the click of the second pass leaves the row
    // selected.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        if (selected) click(bravePath);
        const QImage image = view->list().viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QRect row = view->list().visualRect(view->rows().index(view->rows().rowOf(bravePath)));
        auto pixel = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
        // The three samples share one height, 6 pixels above the row's bottom. 3 pixels from the
        // left lies before the bar, 40 lies in its filled part, and 16 from the right lies past
        // the fill, which ends at about two thirds of the bar.
        const int barY = row.bottom() - 6;
        const QColor background = pixel(row.left() + 3, barY);
        const QColor filled = pixel(row.left() + 40, barY);
        const QColor unfilled = pixel(row.right() - 16, barY);
        EXPECT_GT(distance(filled, background), 120) << filled.name().toStdString();
        EXPECT_GT(distance(filled, unfilled), 120) << filled.name().toStdString() << unfilled.name().toStdString();
        if (!selected) continue;
        const QColor base = view->list().palette().color(QPalette::Base);
        // Counts the pixels close to the text background in the strip at the top of the row where
        // the chip is. Without its backdrop the chip would show the accent colour there, and few
        // pixels would match.
        int nearBase = 0;
        for (int y = row.top() + 2; y < row.top() + 16; ++y)
            for (int x = row.left() + 28; x < row.right(); ++x) nearBase += distance(pixel(x, y), base) < 120;
        EXPECT_GT(nearBase, 100) << "the chip's backdrop on the selection";
    }
}

// At the sidebar's default width (240) the trail map's top line (a long id, a status chip, a
// badge and the not-approved mark) gives way so that its attachment count shows whole, as it
// does on a wide row.
TEST_F(ItemListViewTest, TheAttachmentCountShowsAtTheDefaultSidebarWidth)
{
    // A feature kept as a folder is listed by the path of its README.
    const QString trailMap = QStringLiteral(".plans/features/FEAT-sunny-heron-4KQ2-trail-map/README.md");
    show(QStringLiteral(".plans/features"));
    for (const int width : {240, 600}) {
        view->resize(width, 600);
        settle();
        const QModelIndex index = view->rows().index(view->rows().rowOf(trailMap));
        ASSERT_TRUE(index.isValid());
        // The cast gives null if the list uses another delegate, and the test then stops instead
        // of following it.
        const auto* delegate = qobject_cast<const ItemRowDelegate*>(view->list().itemDelegate());
        ASSERT_TRUE(delegate);
        const QRect row = view->list().visualRect(index);
        const QRect count = delegate->attachmentCountRect(index, row);
        // An empty rectangle means that the count got no place at all, which is a different
        // failure from being cut off at the edge. Only a real rectangle is then checked against
        // the viewport.
        ASSERT_FALSE(count.isEmpty()) << width;
        EXPECT_TRUE(view->list().viewport()->rect().contains(count)) << width << " " << count.right();
    }
}

TEST_F(ItemListViewTest, ContextMenuTargetsTheClickedRowOrTheSelectionAndARowDragsItsItem)
{
    show(bugs);
    // mimeData() leaves the object to its caller, hence the unique_ptr. The moth is neither
    // selected nor open at this point, so dragging a row depends on neither.
    const std::unique_ptr<QMimeData> dragged(view->rows().mimeData({view->rows().index(view->rows().rowOf(mothPath))}));
    EXPECT_EQ(dragged->text(), QStringLiteral("agendo-item:") + mothPath);
    click(bravePath);
    // The moth is outside the selection, so the menu applies to it alone. Once it is one of the
    // two selected items, the same call gives both.
    EXPECT_EQ(view->menuTargets(mothPath), QSet<QString>{mothPath});
    click(mothPath, Qt::ControlModifier);
    EXPECT_EQ(view->menuTargets(mothPath), (QSet<QString>{bravePath, mothPath}));
}

TEST_F(ItemListViewTest, ReturnOpensTheSingleSelection)
{
    show(bugs);
    click(bravePath);
    click(mothPath, Qt::ControlModifier);
    QTest::keyClick(&view->list(), Qt::Key_Return);
    EXPECT_EQ(workspace->tabs().size(), 1) << "two selected: nothing opens";
    // Clearing leaves the otter as the only selected item, and closing its document then leaves a
    // selection with nothing open. That is the state in which Return has something to open;
    // selected() can be dereferenced because the otter is still open here.
    view->selectionBar().clearButton()->click();
    ASSERT_TRUE(workspace->close(*workspace->selected()));
    settle();
    ASSERT_EQ(workspace->selectedItemPaths(), QSet<QString>{bravePath}) << "closing the document keeps the selection";
    QTest::keyClick(&view->list(), Qt::Key_Return);
    EXPECT_EQ(openPath(), bravePath);
}

}  // namespace
}  // namespace agendo::ui::test
