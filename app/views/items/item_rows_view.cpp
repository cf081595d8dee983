/*
 * A list view that reports what its owner has to act on: an unmodified Return, a change of
 * viewport width, and whether the last selection command cleared the old selection. It acts on
 * none of these itself.
 */
#include "views/items/item_rows_view.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>

namespace agendo::ui {

ItemRowsView::ItemRowsView(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("itemList"));
    setAccessibleName(QStringLiteral("Items"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Row heights differ, so the view must ask for each row's size rather than reuse the first.
    setUniformItemSizes(false);
    // 10,000 rows: the first batch is laid out and shown before the rest.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
}

QItemSelectionModel::SelectionFlags ItemRowsView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    // Commands that change nothing leave the last answer standing. A plain click clears and
    // selects, giving true; a Ctrl-click toggles without clearing, giving false.
    if (flags != QItemSelectionModel::NoUpdate) lastSelectionReplaced_ = flags.testFlag(QItemSelectionModel::Clear);
    return flags;
}

void ItemRowsView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        emit primaryActionRequested();
        return;
    }
    QListView::keyPressEvent(event);
}

// Takes the current row even when several are selected. An invalid index or a model that gives no
// data ends it before a drag exists.
void ItemRowsView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndex pressed = currentIndex();
    if (!pressed.isValid()) return;
    QMimeData* data = model()->mimeData({pressed});
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualRect(pressed);
    // Sized in device pixels: a 240 by 40 row at ratio 2 needs 480 by 80, or the picture would
    // blur.
    QPixmap image(rect.size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    viewport()->render(&image, {}, QRegion(rect));
    drag->setPixmap(image);
    drag->exec(supportedActions & (Qt::MoveAction | Qt::CopyAction), Qt::MoveAction);
}

void ItemRowsView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A change of height alone rewraps no title, so it is not reported.
    if (viewport()->width() == viewportWidth_) return;
    viewportWidth_ = viewport()->width();
    emit widthChanged();
}

}  // namespace agendo::ui
