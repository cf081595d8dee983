/*
 * Shows the folder list and ties it to the workspace. FolderRows is the list itself and turns
 * clicks, menus, drags and drops on a row into workspace actions, asking the model what kind of
 * row it is first. FolderListView owns the model and the rows and keeps the selected row and the
 * workspace's selected folder in step in both directions, with `following_` stopping the echo. It
 * also lays a message over the rows while the scan runs or when there is no folder to show.
 */
#include "views/folders/folder_list_view.h"

#include "kit/palette_roles.h"
#include "kit/view_texts.h"
#include "model/assistant/assistant_model.h"
#include "model/item_creation.h"
#include "model/workspace.h"
#include "views/folders/folder_list_model.h"
#include "views/folders/folder_menus.h"
#include "views/folders/folder_row_delegate.h"
#include "views/folders/sidebar_drag.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

constexpr int overlaySpacing = 8;

// Validity is tested first: an invalid index has row -1, which `rowKind` would take for a spec.
bool isFolderRow(const FolderListModel& model, const QModelIndex& index)
{
    return index.isValid() && model.rowKind(index.row()) == FolderListModel::RowKind::folder;
}

}  // namespace

FolderRows::FolderRows(AssistantModel& assistant, FolderListModel& model, ExportPdf exportPdf, QWidget* parent)
    : QListView(parent),
      assistant_(assistant),
      model_(model),
      exportPdf_(std::move(exportPdf)),
      delegate_(new FolderRowDelegate(this))
{
    setObjectName(QStringLiteral("folderList"));
    setAccessibleName(QStringLiteral("Folders"));
    setModel(&model);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The row under a drag is passed to the delegate by `setDropTarget`, so the list's own
    // indicator is turned off.
    setDropIndicatorShown(false);
}

QItemSelectionModel::SelectionFlags FolderRows::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Spec and section rows are no choice: clicking one must not clear the chosen folder.
    if (index.isValid() && !(model_.flags(index) & Qt::ItemIsSelectable)) return QItemSelectionModel::NoUpdate;
    return QListView::selectionCommand(index, event);
}

void FolderRows::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Spec rows can't be selected, so a click on one is acted on here rather than through the
    // selection.
    if (event->button() == Qt::LeftButton && index.isValid() &&
        model_.rowKind(index.row()) == FolderListModel::RowKind::spec) {
        // A copy, because either call below can lead to a model reload, which replaces the list a
        // reference would point into.
        const SpecFile spec = model_.specAt(index.row());
        Workspace& workspace = model_.workspace();
        // The button is no widget of its own. Its rectangle is worked out from the delegate's
        // layout for this row, and a release anywhere else on the row opens the document.
        const QRect button = FolderRowDelegate::specRowLayout(visualRect(index), spec, font()).plansButton;
        if (button.contains(event->position().toPoint())) workspace.initialize(spec.dir);
        else workspace.open(spec.mdPath, true);
    }
    QListView::mouseReleaseEvent(event);
}

void FolderRows::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // Empty space below the rows has no menu, and neither have the headings.
    if (!index.isValid()) return;
    QList<MenuEntry> entries;
    switch (model_.rowKind(index.row())) {
    case FolderListModel::RowKind::section: return;
    case FolderListModel::RowKind::spec: entries = specMenu(assistant_, model_.specAt(index.row()), exportPdf_); break;
    case FolderListModel::RowKind::folder: entries = folderMenu(model_.workspace(), model_.folderAt(index.row())); break;
    }
    // The menu can live on the stack because `exec` returns only once it has closed.
    QMenu menu(this);
    addEntries(menu, entries);
    menu.exec(event->globalPos());
}

void FolderRows::startDrag(Qt::DropActions)
{
    const QModelIndex index = currentIndex();
    // The current row can be a spec or missing altogether, and `folderAt` holds for folder rows
    // only, so the kind is checked before the folder is read.
    if (!isFolderRow(model_, index) || !model_.folderAt(index.row()).isAgendo) return;
    const FolderNode& folder = model_.folderAt(index.row());
    auto* data = new QMimeData;
    data->setText(SidebarDrag::folderPayload(folder.relPath));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap image = FolderRowDelegate::dragImage(folder, font(), palette(), devicePixelRatioF());
    drag->setPixmap(image);
    // The image's height is in device pixels while the hot spot is in logical ones: 48 pixels at a
    // ratio of 2 are 24 high, which puts the pointer at 12, the middle.
    drag->setHotSpot(QPoint(8, int(image.height() / image.devicePixelRatio() / 2)));
    // `exec` runs an event loop until the drop, and the model may reload meanwhile, so `folder`
    // must not be used after this.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// Headings, specs and empty space all give an invalid index, which callers take as "no target".
QModelIndex FolderRows::folderRowAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    return isFolderRow(model_, index) ? index : QModelIndex();
}

void FolderRows::setDropTarget(const QModelIndex& index)
{
    // Moves within one row arrive again and again; they need no repaint.
    if (QModelIndex(delegate_->dropTarget()) == index) return;
    // Read before the delegate gets the new target, as the old row must be repainted too, or it
    // would keep its highlight.
    const QModelIndex previous = delegate_->dropTarget();
    delegate_->setDropTarget(index);
    if (previous.isValid()) update(previous);
    if (index.isValid()) update(index);
}

void FolderRows::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting here only lets the drag in, as without it no move events would follow. Which row
    // can take the drop is decided on each move.
    if (event->mimeData()->hasText()) event->acceptProposedAction();
    else event->ignore();
}

void FolderRows::dragMoveEvent(QDragMoveEvent* event)
{
    const QModelIndex index = folderRowAt(event->position().toPoint());
    // An invalid index clears the highlight when the pointer moves onto a heading, a spec or empty
    // space.
    setDropTarget(index);
    if (index.isValid() && event->mimeData()->hasText()) event->acceptProposedAction();
    else event->ignore();
}

void FolderRows::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropTarget({});
    event->accept();
}

void FolderRows::dropEvent(QDropEvent* event)
{
    const QModelIndex index = folderRowAt(event->position().toPoint());
    // The drag is over whatever the drop gives, so the highlight goes first, on the refused path
    // as well.
    setDropTarget({});
    // The index is tested before `folderAt` reads it. A drop that is refused ignores the event, so
    // the source isn't told that its data was taken.
    if (!index.isValid() ||
        !SidebarDrag::drop(SidebarDrag::payloads(*event->mimeData()), model_.folderAt(index.row()), model_.workspace())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

// `rows_` is built on `*model_`, so the model has to be initialized before it. The overlay and the
// scanning label are children outside the layout, placed by hand in `placeOverlay`.
FolderListView::FolderListView(AssistantModel& assistant, ExportPdf exportPdf, QWidget* parent)
    : QWidget(parent),
      workspace_(assistant.workspace()),
      model_(new FolderListModel(assistant.workspace(), this)),
      rows_(new FolderRows(assistant, *model_, std::move(exportPdf), this)),
      overlay_(new QWidget(this)),
      scanning_(new QLabel(scanningText, this))
{
    setObjectName(QStringLiteral("folderListView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows_);

    overlay_->setObjectName(QStringLiteral("noAgendoFolders"));
    auto* overlayLayout = new QVBoxLayout(overlay_);
    overlayLayout->setSpacing(overlaySpacing);
    auto* message = new QLabel(QStringLiteral("No agendo folders"));
    message->setAlignment(Qt::AlignCenter);
    QPalette secondary = message->palette();
    secondary.setColor(QPalette::WindowText, paletteColor(PaletteRole::secondary, secondary));
    message->setPalette(secondary);
    auto* create = new QPushButton(QStringLiteral("New Agendo Folder…"));
    create->setObjectName(QStringLiteral("newAgendoFolder"));
    create->setAccessibleName(create->text());
    connect(create, &QPushButton::clicked, this, [this] { newFolder(workspace_, std::nullopt); });
    overlayLayout->addWidget(message);
    overlayLayout->addWidget(create, 0, Qt::AlignHCenter);

    scanning_->setObjectName(QStringLiteral("folderListScanning"));
    scanning_->setForegroundRole(QPalette::PlaceholderText);

    // The list got its selection model when FolderRows set the model; setting another model later
    // would replace it and leave this connection on the old one.
    connect(rows_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FolderListView::rowsSelected);
    connect(&workspace_, &Workspace::scanned, this, &FolderListView::placeOverlay);
    connect(&workspace_, &Workspace::selectedFolderChanged, this, &FolderListView::showSelectedFolder);
    // A reset clears the list's selection, so it is restored from the workspace, and the number of
    // folders may have changed between none and some.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        showSelectedFolder();
        placeOverlay();
    });
    // The model filled itself in its constructor, before the reset was connected, so the first
    // state is set by hand.
    showSelectedFolder();
    placeOverlay();
}

void FolderListView::showSelectedFolder()
{
    // The selection changes made below come back through `rowsSelected`. Without the guard, a
    // selected folder that is filtered out would clear the row and then clear the workspace's
    // choice too. The guard is undone on both ways out.
    const QScopedValueRollback guard(following_, true);
    const int row = model_->rowOfFolder(workspace_.selectedFolder());
    if (row < 0) {
        rows_->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row);
    rows_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Brings the row into view when the folder was chosen elsewhere, not by a click on it.
    rows_->scrollTo(index);
}

void FolderListView::rowsSelected()
{
    if (following_) return;
    const QModelIndexList chosen = rows_->selectionModel()->selectedIndexes();
    // Stays empty when no row is selected, which tells the workspace that no folder is chosen.
    std::optional<QString> folder;
    if (chosen.size() == 1 && isFolderRow(*model_, chosen.first())) folder = model_->folderAt(chosen.first().row()).relPath;
    // Setting the same folder again would be no change, so it isn't passed on.
    if (folder == workspace_.selectedFolder()) return;
    workspace_.setSelectedFolder(folder);
}

// An empty answer shows only once the scan has given it.
void FolderListView::placeOverlay()
{
    // Before the scan only the scanning label shows; after it, the overlay shows if there are no
    // visible folders, and otherwise neither does. The two are not shown together.
    const bool scanned = workspace_.hasScanned();
    overlay_->setVisible(scanned && !model_->hasVisibleFolders());
    scanning_->setVisible(!scanned);
    for (QWidget* shown : {overlay_, scanning_}) {
        // `isHidden` and not `isVisible`: until the window itself is shown no child is visible,
        // and the message would be left unplaced.
        if (shown->isHidden()) continue;
        const QSize size = shown->sizeHint();
        const QRect area = rows_->geometry();
        // Centred over the rows at its preferred size: a message of 100 by 60 starts 50 to the
        // left of the centre and 30 above it.
        shown->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
        // The message and the rows are siblings, so it has to be raised to lie on top.
        shown->raise();
    }
}

void FolderListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the messages, so they are centred again whenever the size changes.
    placeOverlay();
}

}  // namespace agendo::ui
