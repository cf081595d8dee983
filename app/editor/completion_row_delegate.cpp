/*
 * Paints a completion row from left to right, moving x past the icon and the title so that each
 * part gets the width left by the one before. The texts and the symbol's name come from the model
 * through the display role and the two custom roles. Each row gets the same fixed height, on which
 * the popup bases its own.
 */
#include "editor/completion_row_delegate.h"

#include "icons/symbol_icons.h"

#include <QPainter>

namespace agendo::ui {

namespace {

constexpr int inset = 10;
constexpr int spacing = 8;
constexpr int iconSize = 16;

}  // namespace

void CompletionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect row = option.rect;
    painter->save();
    if (selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.highlight());
        painter->drawRoundedRect(QRectF(row).adjusted(4, 1, -4, -1), 5, 5);
    }
    const QColor text = selected ? palette.highlightedText().color() : palette.text().color();
    const QColor secondary = selected ? text : palette.placeholderText().color();

    int x = row.left() + inset;
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. A row 298 px wide
    // from 0 has its content between 10 and 288, with the title starting at 34.
    const int right = row.right() + 1 - inset;
    QIcon icon = symbolIcon(index.data(symbolRole).toString());
    if (icon.isNull()) icon = symbolIcon(QStringLiteral("textformat"));
    // The pixmap is made for the device's pixel ratio, so that the icon is sharp on scaled
    // screens.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(x, row.top() + (row.height() - iconSize) / 2,
                        tintedPixmap(icon, QSize(iconSize, iconSize), ratio, secondary));
    x += iconSize + spacing;

    const QFontMetrics titleMetrics(option.font);
    const QString title = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  std::max(right - x, 0));
    const int titleWidth = titleMetrics.horizontalAdvance(title);
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(QRect(x, row.top(), titleWidth, row.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    x += titleWidth + spacing;

    const QString subtitle = index.data(subtitleRole).toString();
    if (!subtitle.isEmpty() && right > x) {
        QFont small = option.font;
        // pointSizeF is -1 for a font set in pixels, which is then scaled by its pixel size. Both
        // ways a size of 13 becomes 11, and the pixel size is kept at 1 or more.
        if (option.font.pointSizeF() > 0)
            small.setPointSizeF(option.font.pointSizeF() * 11.0 / 13.0);
        else
            small.setPixelSize(std::max(option.font.pixelSize() * 11 / 13, 1));
        const QString shown = QFontMetrics(small).elidedText(subtitle, Qt::ElideMiddle, right - x);
        painter->setFont(small);
        painter->setPen(secondary);
        painter->drawText(QRect(x, row.top(), right - x, row.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
    painter->restore();
}

QSize CompletionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

}  // namespace agendo::ui
