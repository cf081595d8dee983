/*
 * Works out rectangles for a row's parts, then uses the same rectangles to paint the row and to
 * decide which tooltip the pointer is over. paint, sizeHint and helpEvent each ask the
 * FolderListModel for the row's kind and branch on it. Heights from sizeHint and positions from
 * the layouts are measured separately but with the same option font and margins, so a change to
 * one has to be matched in the other. While painting, tinted symbols come from a cache shared by
 * the rows.
 */
#include "views/folders/folder_row_delegate.h"

#include "icons/symbol_icons.h"
#include "views/folders/folder_list_model.h"
#include "views/folders/folder_texts.h"
#include "views/item/status_chip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace agendo::ui {
namespace {

// Symbols are drawn 14 wide inside the 16 wide symbolFrame, which leaves 1 on the left and right.
constexpr int symbolSide = 14;
constexpr int minimumGap = 4;
constexpr int verticalPadding = 4;
constexpr int dragImageMargin = 4;
constexpr double dropTintOpacity = 0.25;
constexpr int dropTintRadius = 4;

const QString instructionsWarning = QStringLiteral("No AGENTS.md yet. Right-click › Write Agent Instructions.");

QFont titleFont(const QFont& font, bool semibold)
{
    QFont title = font;
    if (semibold) title.setWeight(QFont::DemiBold);
    return title;
}

// An odd side sits evenly about centreY; an even one reaches one pixel further up than down: side
// 14 about 12 covers 5 to 18.
QRect centredSquare(int left, int centreY, int side)
{
    return {left, centreY - side / 2, side, side};
}

// On a selected row `role` gives way to HighlightedText, the palette's partner for the highlight
// drawn behind it.
QColor ink(const QStyleOptionViewItem& option, QPalette::ColorRole role = QPalette::Text)
{
    const bool selected = option.state & QStyle::State_Selected;
    return option.palette.color(selected ? QPalette::HighlightedText : role);
}

QColor secondaryInk(const QStyleOptionViewItem& option)
{
    if (option.state & QStyle::State_Selected) return option.palette.color(QPalette::HighlightedText);
    return paletteColor(PaletteRole::secondary, option.palette);
}

// Null when the index is invalid or belongs to another kind of model, such as a proxy, so callers
// check before using it.
const FolderListModel* folderModel(const QModelIndex& index)
{
    return qobject_cast<const FolderListModel*>(index.model());
}

}  // namespace

// Places the parts from both ends: the symbol from the left by depth, then counts and warning from
// the right, and the name gets what remains. Counts and warning are considered just for agendo
// folders; a part that is not shown keeps its default, empty rectangle, which paintFolder and
// helpEvent rely on.
FolderRowDelegate::FolderRowLayout FolderRowDelegate::folderRowLayout(const QRect& row, const FolderNode& folder,
                                                                       const QFont& font)
{
    FolderRowLayout layout;
    // center() rounds down, so the 1 is added back: a row covering 0 to 23 has its centre at 11,
    // and 12 puts the 16 high symbol at 4 to 19, with 4 clear above and below.
    const int centreY = row.center().y() + 1;
    const int left = row.left() + horizontalMargin + int(folder.depth) * indentPerLevel;
    layout.symbol = QRect(left, centreY - symbolFrame / 2, symbolFrame, symbolFrame);
    // One past the last usable pixel, since QRect::right() is left + width - 1: a row 200 wide
    // from 0 gives 199 - 8 + 1 = 192.
    int right = row.right() - horizontalMargin + 1;
    if (folder.isAgendo) {
        const QFontMetrics caption(captionFont(font));
        const QString counts = countLabel(folder);
        if (!counts.isEmpty()) {
            const int width = caption.horizontalAdvance(counts);
            layout.counts = QRect(right - width, row.top(), width, row.height());
            right = layout.counts.left() - spacing;
        }
        if (!folder.hasInstructions) {
            layout.warning = centredSquare(right - caption.height(), centreY, caption.height());
            right = layout.warning.left() - spacing;
        }
    }
    const int nameLeft = layout.symbol.right() + 1 + spacing;
    // `right` already lies `spacing` before the nearest part, so that is added back and the
    // smaller minimumGap taken instead. In a row 200 wide at depth 2, the name starts at 8 + 28 +
    // 16 + 6 = 58. With counts 30 wide (left 162) and a warning 14 wide (left 142), `right` is 136
    // and the name ends at 138, 4 short of the warning. In a narrow or deeply nested row the width
    // stops at 0 instead of going negative.
    layout.name = QRect(nameLeft, row.top(), std::max(0, right - minimumGap + spacing - nameLeft), row.height());
    return layout;
}

FolderRowDelegate::SpecRowLayout FolderRowDelegate::specRowLayout(const QRect& row, const SpecFile& spec,
                                                                   const QFont& font)
{
    SpecRowLayout layout;
    const int centreY = row.center().y() + 1;
    const int left = row.left() + horizontalMargin;
    layout.symbol = QRect(left, centreY - symbolFrame / 2, symbolFrame, symbolFrame);
    int right = row.right() - horizontalMargin + 1;
    if (specOffersPlansFolder(spec)) {
        // Two larger than the text height; paintSpec takes the 2 off again, so the area that
        // responds is 1 wider than the symbol on each side.
        const int side = QFontMetrics(font).height() + 2;
        layout.plansButton = centredSquare(right - side, centreY, side);
        right = layout.plansButton.left() - minimumGap;
    }
    const int textLeft = layout.symbol.right() + 1 + spacing;
    // Measured in semibold even when the spec is not open, as sizeHint does, so opening a spec
    // does not shift its lines.
    const int titleHeight = QFontMetrics(titleFont(font, true)).height();
    const int pathHeight = QFontMetrics(captionFont(font)).height();
    // Centres the two lines and the 1 pixel between them. With a title 16 high and a path 13 high,
    // sizeHint gives 38, so the title starts at 4 and the path at 21, ending 4 above the bottom.
    const int top = row.top() + (row.height() - titleHeight - 1 - pathHeight) / 2;
    const int width = std::max(0, right - textLeft);
    layout.title = QRect(textLeft, top, width, titleHeight);
    layout.path = QRect(textLeft, top + titleHeight + 1, width, pathHeight);
    return layout;
}

QPixmap FolderRowDelegate::dragImage(const FolderNode& folder, const QFont& font, const QPalette& palette, qreal ratio)
{
    const QFontMetrics metrics(font);
    const QSize size(2 * dragImageMargin + symbolFrame + spacing + metrics.horizontalAdvance(folder.name),
                     2 * dragImageMargin + std::max(symbolFrame, metrics.height()));
    // Allocated in device pixels but drawn in logical units once the ratio is set: a 90 by 24
    // image at ratio 2 holds 180 by 48 pixels.
    QPixmap image(size * ratio);
    image.setDevicePixelRatio(ratio);
    // Opaque: without a compositor the desktop shows a transparent drag image black.
    image.fill(palette.color(QPalette::Base));
    QPainter painter(&image);
    const QRect row(QPoint(), size);
    const QColor color = paletteColor(folderKindColorRole(folder.kind), palette);
    const QRect symbolRect = centredSquare(dragImageMargin + (symbolFrame - symbolSide) / 2, row.center().y(), symbolSide);
    painter.drawPixmap(symbolRect, tintedPixmap(symbolIcon(folderKindSymbol(folder.kind)), symbolRect.size(), ratio, color));
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Text));
    // The text starts at 26 and the image was sized to the full name, so nothing is elided. The
    // rectangle runs past the right edge, which is harmless with left alignment.
    painter.drawText(QRect(dragImageMargin + symbolFrame + spacing, 0, size.width(), size.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, folder.name);
    return image;
}

QPixmap FolderRowDelegate::symbol(const QString& name, const QColor& color, int side, qreal ratio) const
{
    // The key holds each input that changes the pixels, so a new palette colour or a move to a
    // screen with another ratio makes a new entry instead of returning a stale one.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(name).arg(color.rgba()).arg(side).arg(ratio);
    if (auto found = symbols_.constFind(key); found != symbols_.cend()) return *found;
    QPixmap pixmap = tintedPixmap(symbolIcon(name), QSize(side, side), ratio, color);
    symbols_.insert(key, pixmap);
    return pixmap;
}

// Layers the row from back to front: the style's panel with selection and hover, the drop tint,
// then the content. The save and restore pair keeps the opacity, font and antialiasing set on the
// way from leaking into the next row.
void FolderRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FolderListModel* model = folderModel(index);
    if (!model) return;
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    painter->save();
    const auto kind = model->rowKind(index.row());
    // Section titles get no panel, so they never look selected or hovered.
    if (kind != FolderListModel::RowKind::section) style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
    if (index == dropTarget_) {
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by half a pixel at top and bottom and 1 at the sides, so the rounded shape stays
        // within its own row.
        shape.addRoundedRect(QRectF(option.rect).adjusted(1, 0.5, -1, -0.5), dropTintRadius, dropTintRadius);
        painter->fillPath(shape, paletteColor(PaletteRole::accent, option.palette, dropTintOpacity));
    }
    switch (kind) {
    case FolderListModel::RowKind::section: paintSection(*painter, option, index.data().toString()); break;
    case FolderListModel::RowKind::spec: {
        const SpecFile& spec = model->specAt(index.row());
        paintSpec(*painter, option, spec, model->isOpen(spec));
        break;
    }
    case FolderListModel::RowKind::folder: paintFolder(*painter, option, model->folderAt(index.row())); break;
    }
    painter->restore();
}

void FolderRowDelegate::paintSection(QPainter& painter, const QStyleOptionViewItem& option, const QString& title) const
{
    QFont font = captionFont(option.font);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(paletteColor(PaletteRole::secondary, option.palette));
    // Aligned to the bottom with 2 pixels clear, which puts the spare height from sizeHint above
    // the title and sets it closer to the rows it heads.
    painter.drawText(option.rect.adjusted(horizontalMargin, 0, -horizontalMargin, -2), Qt::AlignLeft | Qt::AlignBottom,
                     title);
}

void FolderRowDelegate::paintFolder(QPainter& painter, const QStyleOptionViewItem& option, const FolderNode& folder) const
{
    const FolderRowLayout layout = folderRowLayout(option.rect, folder, option.font);
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Set after paint has drawn the panel and the drop tint, so those keep full strength and just
    // the symbol and name are dimmed. The opacity lasts until paint restores the painter.
    if (!folder.isAgendo) painter.setOpacity(otherFolderOpacity);
    const QColor kindColor = paletteColor(folderKindColorRole(folder.kind), option.palette);
    const QRect symbolRect = centredSquare(layout.symbol.left() + (symbolFrame - symbolSide) / 2,
                                           layout.symbol.center().y(), symbolSide);
    painter.drawPixmap(symbolRect, symbol(folderKindSymbol(folder.kind), kindColor, symbolSide, ratio));
    painter.setFont(option.font);
    painter.setPen(ink(option));
    const QFontMetrics metrics(option.font);
    painter.drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(folder.name, Qt::ElideRight, layout.name.width()));
    if (!layout.warning.isEmpty()) {
        const QColor orange = paletteColor(PaletteRole::orange, option.palette);
        painter.drawPixmap(layout.warning, symbol(QStringLiteral("doc.badge.ellipsis"), orange, layout.warning.width(), ratio));
    }
    if (!layout.counts.isEmpty()) {
        painter.setFont(captionFont(option.font));
        painter.setPen(secondaryInk(option));
        // The text comes from the same countLabel call that folderRowLayout measured; changing one
        // without the other would clip the counts or leave a gap.
        painter.drawText(layout.counts, Qt::AlignRight | Qt::AlignVCenter, countLabel(folder));
    }
}

void FolderRowDelegate::paintSpec(QPainter& painter, const QStyleOptionViewItem& option, const SpecFile& spec,
                                  bool open) const
{
    const SpecRowLayout layout = specRowLayout(option.rect, spec, option.font);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QRect symbolRect = centredSquare(layout.symbol.left() + (symbolFrame - symbolSide) / 2,
                                           layout.symbol.center().y(), symbolSide);
    painter.drawPixmap(symbolRect,
                       symbol(QStringLiteral("scroll.fill"), paletteColor(specColorRole, option.palette), symbolSide, ratio));
    // An open spec has its title in semibold. Eliding uses this same font, because regular metrics
    // would let a semibold title run past its rectangle.
    const QFont title = titleFont(option.font, open);
    painter.setFont(title);
    painter.setPen(ink(option));
    painter.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(spec.title, Qt::ElideRight, layout.title.width()));
    const QFont caption = captionFont(option.font);
    painter.setFont(caption);
    painter.setPen(secondaryInk(option));
    // Elided in the middle, so both the start of the path and the file name at its end stay
    // readable.
    painter.drawText(layout.path, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(caption).elidedText(spec.mdPath, Qt::ElideMiddle, layout.path.width()));
    if (!layout.plansButton.isEmpty()) {
        const QColor orange = paletteColor(PaletteRole::orange, option.palette);
        const int side = layout.plansButton.height() - 2;
        painter.drawPixmap(centredSquare(layout.plansButton.left() + 1, layout.plansButton.center().y(), side),
                           symbol(QStringLiteral("folder.badge.plus"), orange, side, ratio));
    }
}

// Gives heights alone: the width is 0, so a long name asks for no sideways room and is elided when
// painted. The font must be the one the layouts get, or the lines no longer fit the row.
QSize FolderRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FolderListModel* model = folderModel(index);
    const QFontMetrics metrics(option.font);
    const QFontMetrics caption(captionFont(option.font));
    if (!model) return {0, metrics.height()};
    switch (model->rowKind(index.row())) {
    // A caption 13 high gives 23: 2 stay clear below the title, as paintSection draws it, and 8
    // above.
    case FolderListModel::RowKind::section: return {0, caption.height() + 2 * verticalPadding + 2};
    case FolderListModel::RowKind::spec:
        return {0, QFontMetrics(titleFont(option.font, true)).height() + 1 + caption.height() + 2 * verticalPadding};
    case FolderListModel::RowKind::folder: break;
    }
    // The symbol sets the least height: text 15 high still gives 16 + 8 = 24, while text 20 high
    // gives 28.
    return {0, std::max(metrics.height(), symbolFrame) + 2 * verticalPadding};
}

// Shows a tooltip for the instructions warning or the plans button when the pointer is over it.
// The layout is computed afresh from option.rect, so it matches what was painted, and a part that
// is not shown has an empty rectangle that contains no point.
bool FolderRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    const FolderListModel* model = folderModel(index);
    if (model && event->type() == QEvent::ToolTip) {
        QString text;
        if (model->rowKind(index.row()) == FolderListModel::RowKind::folder) {
            const QRect warning = folderRowLayout(option.rect, model->folderAt(index.row()), option.font).warning;
            if (warning.contains(event->pos())) text = instructionsWarning;
        } else if (model->rowKind(index.row()) == FolderListModel::RowKind::spec) {
            const SpecFile& spec = model->specAt(index.row());
            if (specRowLayout(option.rect, spec, option.font).plansButton.contains(event->pos()))
                text = specPlansButtonHelp(spec);
        }
        if (!text.isEmpty()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    // Anywhere else on the row, and for other help events, the base class takes over, so a tooltip
    // supplied by the model can still appear.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace agendo::ui
