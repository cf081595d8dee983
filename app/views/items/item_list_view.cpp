/*
 * Lays out the item list pane and keeps its selection in step with the workspace, which holds the
 * real state. A user's selection goes from the list to `setSelectedItemPaths`; the workspace's
 * signal then mirrors it back into the list and, for a single path, opens that item's document.
 * The other way, a newly selected document puts its path into the selection. `applyingSelection_`
 * and the checks on the current document keep the two directions from chasing each other. Other
 * workspace signals refresh the banner, the placeholder or list page, and the empty-folder
 * overlay.
 */
#include "views/items/item_list_view.h"

#include "assistant/quick_action_bar.h"
#include "icons/symbol_icons.h"
#include "kit/fit_switcher.h"
#include "kit/list_overlay.h"
#include "kit/palette_roles.h"
#include "kit/view_texts.h"
#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "model/item_creation.h"
#include "model/workspace.h"
#include "views/item/item_menus.h"
#include "views/item/status_chip.h"
#include "views/items/item_filter_menu.h"
#include "views/items/item_list_model.h"
#include "views/items/item_list_texts.h"
#include "views/items/item_row_delegate.h"
#include "views/items/item_rows_view.h"
#include "views/items/item_selection.h"
#include "views/items/selection_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A strip on a tinted background of the accent colour.
class TintedStrip : public QWidget {
public:
    explicit TintedStrip(double opacity) : opacity_(opacity) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), paletteColor(PaletteRole::accent, palette(), opacity_));
    }

private:
    double opacity_;
};

// Indexes into `content_`, so they must match the order in which the constructor adds the two
// pages.
enum Page { placeholderPage = 0, listPage = 1 };

}  // namespace

ItemListView::ItemListView(AssistantModel& assistant, ExportPdf exportPdf, QWidget* parent)
    : QWidget(parent), assistant_(assistant), exportPdf_(std::move(exportPdf)), workspace_(assistant.workspace())
{
    setObjectName(QStringLiteral("itemListView"));
    // Comes before everything that reads it: the filter row and the selection bar take a
    // reference. Its own workspace connections are thereby older than the ones made below, and Qt
    // calls slots in connection order, so `finishedCount` is up to date when `updateBanner` runs
    // on `itemsChanged`.
    rows_ = new ItemListModel(workspace_, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new QuickActionBar(assistant));
    column->addWidget(divider());
    column->addWidget(buildFilterRow());
    column->addWidget(divider());
    column->addWidget(buildDoneBanner());

    content_ = new QStackedWidget;
    placeholder_ = new QLabel;
    placeholder_->setObjectName(QStringLiteral("itemListPlaceholder"));
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    placeholder_->setForegroundRole(QPalette::PlaceholderText);
    content_->addWidget(placeholder_);

    auto* listPane = new QWidget;
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    selectionBar_ = new SelectionBar(workspace_, *rows_);
    listColumn->addWidget(selectionBar_);
    list_ = new ItemRowsView;
    list_->setModel(rows_);
    delegate_ = new ItemRowDelegate(*rows_, list_);
    list_->setItemDelegate(delegate_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    listColumn->addWidget(list_, 1);
    content_->addWidget(listPane);
    column->addWidget(content_, 1);
    buildEmptyOverlay();

    // Must follow `setModel`, which gives the list a new selection model; a connection made
    // earlier would not be to this one.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ItemListView::viewSelectionChanged);
    connect(list_, &ItemRowsView::primaryActionRequested, this, &ItemListView::openSingleSelection);
    connect(list_, &QListView::doubleClicked, this, &ItemListView::openSingleSelection);
    connect(list_, &QWidget::customContextMenuRequested, this, &ItemListView::showContextMenu);
    connect(list_, &ItemRowsView::widthChanged, this, [this] { delegate_->forgetHeights(); });
    // The model's reset has cleared the list's selection, so it is put back from the workspace.
    connect(rows_, &ItemListModel::rowsReplaced, this, &ItemListView::applySelectionToView);
    connect(&workspace_, &Workspace::selectedItemPathsChanged, this, &ItemListView::workspaceSelectionChanged);
    connect(&workspace_, &Workspace::selectedDocumentChanged, this, &ItemListView::selectedDocumentChanged);
    connect(&workspace_, &Workspace::filterTextChanged, this, &ItemListView::filterTextChanged);
    // These changes share one handler because the banner and the page depend on filter, items,
    // folder and scan state together.
    for (auto changed : {&Workspace::itemFilterChanged, &Workspace::itemsChanged, &Workspace::selectedFolderChanged,
                         &Workspace::foldersChanged, &Workspace::scanned})
        connect(&workspace_, changed, this, [this] {
            updateBanner();
            updateContent();
        });
    // The workspace may already have a filter, folder or document, so the first state is read here
    // rather than awaited from signals.
    filterTextChanged();
    updateBanner();
    updateContent();
    selectedDocumentChanged();
}

ItemListView::~ItemListView() = default;

QWidget* ItemListView::buildFilterRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);
    auto* magnifier = new QLabel;
    const int size = fontMetrics().height();
    magnifier->setPixmap(tintedPixmap(symbolIcon(QStringLiteral("magnifyingglass")), QSize(size, size),
                                      devicePixelRatioF(), paletteColor(PaletteRole::secondary, palette())));
    layout->addWidget(magnifier);
    filterField_ = new QLineEdit;
    filterField_->setObjectName(QStringLiteral("filterItems"));
    filterField_->setAccessibleName(QStringLiteral("Filter items"));
    filterField_->setPlaceholderText(QStringLiteral("Filter items"));
    filterField_->setFrame(false);
    filterField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    layout->addWidget(filterField_, 1);
    clearFilter_ = new QToolButton;
    clearFilter_->setObjectName(QStringLiteral("clearFilter"));
    clearFilter_->setAutoRaise(true);
    clearFilter_->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill")));
    clearFilter_->setAccessibleName(QStringLiteral("Clear the filter"));
    clearFilter_->setToolTip(QStringLiteral("Clear the filter"));
    layout->addWidget(clearFilter_);
    filterMenu_ = new ItemFilterMenu(workspace_, *rows_);
    layout->addWidget(filterMenu_);
    // `textEdited` reports typing but not `setText`, so text written by `filterTextChanged` does
    // not come back as an edit.
    connect(filterField_, &QLineEdit::textEdited, &workspace_, &Workspace::setFilterText);
    connect(clearFilter_, &QToolButton::clicked, &workspace_, [this] { workspace_.setFilterText(QString()); });
    return row;
}

QWidget* ItemListView::buildDoneBanner()
{
    doneBanner_ = new QWidget;
    doneBanner_->setObjectName(QStringLiteral("doneFilterBanner"));
    auto* column = new QVBoxLayout(doneBanner_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new TintedStrip(0.08);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(4);
    doneBannerText_ = new QLabel;
    doneBannerText_->setFont(captionFont(font()));
    doneBannerText_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(doneBannerText_);
    row->addStretch(1);
    auto* showAll = new QToolButton;
    showAll->setObjectName(QStringLiteral("showAllItems"));
    showAll->setAutoRaise(true);
    showAll->setText(QStringLiteral("Show All"));
    showAll->setFont(captionFont(font()));
    connect(showAll, &QToolButton::clicked, &workspace_, [this] { workspace_.setItemFilter(ItemFilter::all); });
    row->addWidget(showAll);
    column->addWidget(strip);
    column->addWidget(divider());
    return doneBanner_;
}

void ItemListView::buildEmptyOverlay()
{
    emptyOverlay_ = new ListOverlay(*list_);
    emptyOverlay_->setObjectName(QStringLiteral("emptyFolderOverlay"));
    auto* column = new QVBoxLayout(emptyOverlay_);
    column->setSpacing(8);
    emptyOverlayText_ = new QLabel;
    emptyOverlayText_->setAlignment(Qt::AlignCenter);
    emptyOverlayText_->setWordWrap(true);
    emptyOverlayText_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(emptyOverlayText_);
    // A mixed folder's three buttons are wider than the narrowest sidebar: there they stack.
    auto* buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    emptyOverlayButtons_ = new FitSwitcher(2, [buttons](int form) {
        buttons->setDirection(form == 0 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });
    emptyOverlayButtons_->setLayout(buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    column->addWidget(emptyOverlayButtons_, 0, Qt::AlignHCenter);
    emptyOverlay_->hide();
}

void ItemListView::filterTextChanged()
{
    // When the texts agree nothing is written: setting the text would move the cursor to the end
    // in the middle of typing.
    if (filterField_->text() != workspace_.filterText()) filterField_->setText(workspace_.filterText());
    clearFilter_->setVisible(!workspace_.filterText().isEmpty());
}

// The count covers the whole folder, not what the text filter leaves. With the filter at open and
// 3 finished items the banner says "3 done items hidden"; with the filter at all there is no text
// and the banner is hidden.
void ItemListView::updateBanner()
{
    const FolderNode* folder = workspace_.folder(workspace_.selectedFolder());
    const std::optional<QString> text = doneFilterBannerText(workspace_.itemFilter(), rows_->finishedCount());
    doneBanner_->setVisible(text && folder && folder->isAgendo);
    if (text) doneBannerText_->setText(*text);
}

void ItemListView::updateContent()
{
    const FolderNode* folder = workspace_.folder(workspace_.selectedFolder());
    // Until the first scan is over, a missing folder means nothing yet, so the scanning text takes
    // the place of the request to select one.
    const std::optional<QString> text = workspace_.hasScanned() ? itemListPlaceholder(folder) : scanningText;
    if (text) {
        placeholder_->setText(*text);
        content_->setCurrentIndex(placeholderPage);
    } else {
        content_->setCurrentIndex(listPage);
    }
    // Selected paths that the filters hide count as well: one visible and one hidden selected item
    // show the bar.
    selectionBar_->setVisible(workspace_.selectedItemPaths().size() >= 2);
    updateEmptyOverlay();
}

void ItemListView::updateEmptyOverlay()
{
    const FolderNode* folder = workspace_.folder(workspace_.selectedFolder());
    // Looks at the folder's items, not the filtered ones: a list emptied by a filter gets no offer
    // to create items.
    const bool empty = folder && folder->isAgendo && workspace_.items().isEmpty();
    if (!empty) {
        emptyOverlay_->hide();
        return;
    }
    emptyOverlayText_->setText(QStringLiteral("No items in ") + folder->name);
    QLayout* buttons = emptyOverlayButtons_->layout();
    while (QLayoutItem* old = buttons->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    for (ItemType type : newItemTypes(folder->kind)) {
        auto* button = new QPushButton(newItemButtonTitle(type));
        connect(button, &QPushButton::clicked, &workspace_, [this, type] { newItem(workspace_, type, std::nullopt); });
        buttons->addWidget(button);
        // Before the measure below: a layout leaves out a child it was not yet told to show.
        button->show();
    }
    emptyOverlayButtons_->setVisible(!newItemTypes(folder->kind).isEmpty());
    emptyOverlayButtons_->remeasure();
    emptyOverlay_->place();
    emptyOverlay_->show();
}

// Gathers the paths of the selected rows and hands them to the workspace. Say A, B and C are
// selected and a filter hides B: extending the selection by D gives A, C and D from the rows, and
// B is added back, while a selection that replaces the old one with D leaves D alone.
void ItemListView::viewSelectionChanged()
{
    // Changes made by `applySelectionToView` came from the workspace and must not be sent back.
    if (applyingSelection_) return;
    QSet<QString> selected;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
        selected.insert(rows_->item(index.row()).mdPath);
    if (!list_->lastSelectionReplaced()) {
        // Extending keeps the selected items the filters hide.
        for (const QString& path : workspace_.selectedItemPaths())
            if (rows_->rowOf(path) < 0) selected.insert(path);
    }
    workspace_.setSelectedItemPaths(selected);
}

void ItemListView::workspaceSelectionChanged()
{
    applySelectionToView();
    updateContent();
    const QSet<QString>& paths = workspace_.selectedItemPaths();
    if (paths.size() != 1) return;
    const QString& only = *paths.begin();
    const Document* document = workspace_.selected();
    // The document may be the reason for this selection, as `selectedDocumentChanged` sets it;
    // opening it again would go round in a circle.
    if (!document || document->path() != only) workspace_.open(only, true);
}

void ItemListView::selectedDocumentChanged()
{
    // Drops the link to the previous document, so a rename of that one no longer touches the
    // selection.
    disconnect(documentPath_);
    Document* document = workspace_.selected();
    if (!document) return;
    // The same slot runs on a rename: if the selection still holds the old path, the check below
    // puts the new one in its place.
    documentPath_ = connect(document, &Document::pathChanged, this, &ItemListView::selectedDocumentChanged);
    if (!workspace_.selectedItemPaths().contains(document->path())) workspace_.setSelectedItemPaths({document->path()});
}

void ItemListView::applySelectionToView()
{
    QItemSelection selection;
    for (const QString& path : workspace_.selectedItemPaths()) {
        const int row = rows_->rowOf(path);
        // Selected paths hidden by the filters have no row and are skipped; they stay in the
        // workspace.
        if (row >= 0) selection.select(rows_->index(row), rows_->index(row));
    }
    // `select` reports its change at once, while the flag is up, so `viewSelectionChanged` ignores
    // it. Without the flag, hidden paths could be dropped from the workspace's selection.
    applyingSelection_ = true;
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The size counts ranges, and each range here is one row. With a single listed row, keyboard
    // movement starts from it; `NoUpdate` leaves the selection alone.
    if (selection.size() == 1) {
        const QModelIndex only = selection.indexes().front();
        list_->selectionModel()->setCurrentIndex(only, QItemSelectionModel::NoUpdate);
    }
    applyingSelection_ = false;
}

void ItemListView::openSingleSelection()
{
    const QSet<QString>& paths = workspace_.selectedItemPaths();
    if (paths.size() == 1) workspace_.open(*paths.begin(), true);
}

// With A and B selected, a click on B targets both; a click on C targets C alone and leaves the
// selection as it is.
QSet<QString> ItemListView::menuTargets(const QString& clickedPath) const
{
    const QSet<QString>& selection = workspace_.selectedItemPaths();
    return selection.contains(clickedPath) ? selection : QSet<QString>{clickedPath};
}

void ItemListView::showContextMenu(const QPoint& position)
{
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) return;
    const QSet<QString> targets = menuTargets(rows_->item(index.row()).mdPath);
    QList<ItemSummary> items;
    // Goes through the folder's items rather than the rows, so selected items the filters hide are
    // included, in the workspace's order.
    for (const ItemSummary& item : workspace_.items())
        if (targets.contains(item.mdPath)) items.append(item);
    if (items.isEmpty()) return;
    QMenu menu(this);
    addEntries(menu, items.size() == 1 ? itemMenu(assistant_, items.front(), exportPdf_) : bulkMenu(assistant_, items));
    menu.exec(list_->viewport()->mapToGlobal(position));
}

void ItemListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An open document gets its item selected when the view appears with nothing selected; an
    // existing selection is kept.
    if (workspace_.selectedItemPaths().isEmpty())
        if (const Document* document = workspace_.selected()) workspace_.setSelectedItemPaths({document->path()});
}

}  // namespace agendo::ui
