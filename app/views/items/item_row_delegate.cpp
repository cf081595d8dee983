/*
 * Works out where each part of an item row goes, then draws it, measures it and answers tooltips
 * from that one result. layout() turns an item and a row rectangle into the rectangles of its
 * parts; paint(), sizeHint(), helpEvent() and attachmentCountRect() all go through it, so drawing,
 * height and hit areas agree when given the same width. Fonts, heights and tinted icons are kept
 * in mutable members because the const paint and measure calls fill them. An index is used only
 * for its row number in the held model, so its rows must be numbered as that model's are.
 */
#include "views/items/item_row_delegate.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "views/item/item_type_look.h"
#include "views/item/status_chip.h"
#include "views/items/item_list_model.h"
#include "views/items/item_list_texts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <optional>

namespace agendo::ui {
namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 2;
constexpr int iconWidth = 14;
constexpr int iconGap = 6;
constexpr int lineGap = 2;
constexpr int topLineGap = 5;
constexpr int badgeGap = 2;
constexpr int progressHeight = 5;
// An id gives way down to this many characters (the ellipsis one of them) before marks drop.
constexpr int shortestIdCharacters = 7;

// The factors multiply out to 10/13, so a 13 point font gives 10 points. A font sized in pixels
// reports a point size of -1 and is returned unscaled.
QFont caption2Font(const QFont& font)
{
    QFont caption = font;
    if (caption.pointSizeF() > 0) caption.setPointSizeF(caption.pointSizeF() * 11.0 / 13.0 * 10.0 / 11.0);
    return caption;
}

QFont idFont(const QFont& font)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(captionFont(font).pointSizeF());
    mono.setWeight(QFont::DemiBold);
    return mono;
}

// The symbol is a name for symbolIcon(); the colour stays a role until paint() resolves it against
// the row's palette.
struct TypeIcon {
    QString symbol;
    PaletteRole color;
};

TypeIcon typeIcon(const std::optional<ItemType>& type)
{
    // A document that is no item: a page.
    if (!type) return {QStringLiteral("doc.text"), PaletteRole::secondary};
    const ItemTypeLook& look = itemTypeLook(*type);
    return {look.symbol, look.color};
}

// The checklist's share done as a bar. A selected row's background is the accent colour itself:
// there the bar takes the selected text's colour, `selectedText`.
void paintProgress(QPainter& painter, const ItemSummary& item, const QRectF& track, const QPalette& palette,
                   const std::optional<QColor>& selectedText)
{
    // The hint, pen and brush set here are not put back; paint() undoes them with its save and
    // restore.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor trackColor = selectedText.value_or(paletteColor(PaletteRole::secondary, palette));
    trackColor.setAlphaF(trackColor.alphaF() * 0.3f);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The done count is capped at the total, so the fill never outgrows the track, and a total of
    // zero gives 0 instead of a division by zero. With 3 of 4 done on a 200 pixel track, the fill
    // is 150 pixels wide.
    const double share = item.taskCount ? double(std::min(item.doneCount, item.taskCount)) / item.taskCount : 0;
    if (share > 0) {
        painter.setBrush(selectedText.value_or(paletteColor(PaletteRole::accent, palette)));
        QRectF filled = track;
        filled.setWidth(track.width() * share);
        painter.drawRoundedRect(filled, track.height() / 2, track.height() / 2);
    }
}

}  // namespace

struct ItemRowDelegate::Fonts {
    explicit Fonts(const QFont& font)
        : base(font), id(idFont(font)), caption(captionFont(font)), caption2(caption2Font(font)), idMetrics(id),
          captionMetrics(caption), caption2Metrics(caption2), titleMetrics(font)
    {
    }
    // The fonts must be declared before the metrics: members are initialised in declaration order,
    // and the metrics are built from these fonts.
    QFont base, id, caption, caption2;
    QFontMetrics idMetrics, captionMetrics, caption2Metrics, titleMetrics;
};

// Positions of one row's parts, in the coordinates of the rectangle given to layout(). A part that
// is not shown is an empty rectangle, an unset optional or a missing list entry, and the painting
// and tooltip code tests for that.
struct ItemRowDelegate::Layout {
    QRect typeIcon;
    QRect id;
    QString idText;  // elided in the middle when the top line is short of room
    QRect chip;
    QList<Mark> badges;
    std::optional<Mark> notApproved;
    QRect attachments;
    QRect title;
    std::optional<Mark> progress;
};

// The view, when there is one, becomes the parent and so owns the delegate. The model is held by
// reference and must outlive it.
ItemRowDelegate::ItemRowDelegate(const ItemListModel& model, QAbstractItemView* view)
    : QStyledItemDelegate(view), model_(model), view_(view)
{
}

void ItemRowDelegate::forgetHeights()
{
    heights_.clear();
    // -1 can never equal textWidth(), which is at least 40, so the next sizeHint() records the
    // width afresh.
    heightsWidth_ = -1;
}

// The width left for text beside the type icon: a 240 pixel viewport gives 240 - 16 - 14 - 6 =
// 204. The floor of 40 keeps a very narrow or not yet sized viewport from giving a zero or
// negative width.
int ItemRowDelegate::textWidth() const
{
    const int viewport = view_ ? view_->viewport()->width() : 240;
    return std::max(40, viewport - 2 * horizontalPadding - iconWidth - iconGap);
}

QPixmap ItemRowDelegate::icon(const QString& symbol, const QColor& color, int size) const
{
    const qreal ratio = view_ ? view_->devicePixelRatioF() : 1.0;
    // The pixel ratio is part of the key, so a view moved to a screen of another scale gets newly
    // rendered pixmaps instead of stretched ones. The colour is written with its alpha, so shades
    // differing only in opacity stay apart.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(symbol, color.name(QColor::HexArgb)).arg(size).arg(ratio);
    if (auto found = icons_.constFind(key); found != icons_.cend()) return *found;
    QPixmap pixmap = tintedPixmap(symbolIcon(symbol), QSize(size, size), ratio, color);
    icons_.insert(key, pixmap);
    return pixmap;
}

const ItemRowDelegate::Fonts& ItemRowDelegate::fonts() const
{
    const QFont font = view_ ? view_->font() : QFont();
    // Comparing with the font the set was built from detects a change without any event. Heights
    // measured with the old font go at the same time. A returned reference holds only until a
    // later call finds another font.
    if (!fonts_ || fonts_->base != font) {
        fonts_ = std::make_shared<Fonts>(font);
        heights_.clear();
    }
    return *fonts_;
}

// Places the top line from left to right, then the title and the progress bar below it. Widths are
// settled first: the chip and the attachment count are reserved, and the id and the other marks
// share what remains.
ItemRowDelegate::Layout ItemRowDelegate::layout(const ItemSummary& item, const QRect& rect) const
{
    const Fonts& f = fonts();
    const QFont& font = f.base;
    const QFontMetrics& idMetrics = f.idMetrics;
    const QFontMetrics& captionMetrics = f.captionMetrics;
    const QFontMetrics& caption2Metrics = f.caption2Metrics;
    const QFontMetrics& titleMetrics = f.titleMetrics;
    const int chipHeight = item.status ? StatusChip::sizeFor(*item.status, font).height() : 0;
    // The tallest possible text or chip sets the top line's height, and the smaller parts are
    // centred in it.
    const int topHeight = std::max({idMetrics.height(), captionMetrics.height(), caption2Metrics.height(), chipHeight});

    Layout parts;
    const int left = rect.left() + horizontalPadding;
    const int textLeft = left + iconWidth + iconGap;
    const int right = rect.right() - horizontalPadding;
    const int top = rect.top() + verticalPadding;
    parts.typeIcon = QRect(left, top + (topHeight - iconWidth) / 2, iconWidth, iconWidth);

    // The attachment count always shows: short of room, the id is elided, then the marks before
    // the count drop, the not-approved mark first.
    const int markSize = caption2Metrics.height();
    const QList<BadgeIcon> badge = progressBadge(item);
    const bool notApproved = model_.showsNotApproved(item);
    const int chipWidth = item.status ? StatusChip::sizeFor(*item.status, font).width() + topLineGap : 0;
    const int countWidth =
        item.attachmentCount > 0 ? markSize + 2 + caption2Metrics.horizontalAdvance(QString::number(item.attachmentCount)) : 0;
    // Badges sit badgeGap apart, and the last one's gap is widened to topLineGap. With 12 pixel
    // marks, two badges take 2 * 14 + 3 = 31 pixels and the not-approved mark 12 + 5 = 17 more.
    const auto marksWidth = [&](qsizetype badges, bool hand) {
        return int(badges) * (markSize + badgeGap) + (badges > 0 ? topLineGap - badgeGap : 0) +
               (hand ? markSize + topLineGap : 0);
    };
    const QString idText = item.id.value_or(QStringLiteral("no id"));
    const QFontMetrics& idShown = item.id ? idMetrics : captionMetrics;
    const int idWidth = idShown.horizontalAdvance(idText);
    // Capped at the id's own width, so a short id reserves no more than it needs and the clamp
    // below gets a lower bound that does not exceed its upper one.
    const int shortestId = std::min(idWidth, idShown.horizontalAdvance(QString(shortestIdCharacters, u'M')));
    const int room = right - textLeft + 1 - topLineGap - chipWidth - countWidth;
    qsizetype badgesShown = badge.size();
    bool notApprovedShown = notApproved;
    // Marks are tested against the shortest id, so the id shrinks before any mark goes. If the
    // not-approved mark stays, all badges fit as well and the loop after this does nothing;
    // otherwise badges are dropped from the end until the rest fit.
    if (notApprovedShown && shortestId + marksWidth(badgesShown, true) > room) notApprovedShown = false;
    while (badgesShown > 0 && shortestId + marksWidth(badgesShown, false) > room) --badgesShown;
    // With 134 pixels of room, 48 of marks and an id 100 wide, the id gets 86 and is elided. When
    // even the shortest id does not fit, it still gets its shortest width.
    const int idRoom = std::clamp(room - marksWidth(badgesShown, notApprovedShown), shortestId, idWidth);

    int x = textLeft;
    parts.idText = idWidth <= idRoom ? idText : idShown.elidedText(idText, Qt::ElideMiddle, idRoom);
    parts.id = QRect(x, top, idRoom, topHeight);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the gap.
    x = parts.id.right() + 1 + topLineGap;
    if (item.status) {
        const QSize chip = StatusChip::sizeFor(*item.status, font);
        parts.chip = QRect(x, top, chip.width(), topHeight);
        x = parts.chip.right() + 1 + topLineGap;
    }
    for (qsizetype i = 0; i < badgesShown; ++i) {
        parts.badges.append({QRect(x, top + (topHeight - markSize) / 2, markSize, markSize), badge[i].text});
        x += markSize + badgeGap;
    }
    if (badgesShown > 0) x += topLineGap - badgeGap;
    if (notApprovedShown) {
        parts.notApproved = Mark{QRect(x, top + (topHeight - markSize) / 2, markSize, markSize),
                                 QStringLiteral("Not approved: agents won't implement it yet")};
        x += markSize + topLineGap;
    }
    if (item.attachmentCount > 0) parts.attachments = QRect(x, top, countWidth, topHeight);

    const int titleWidth = right - textLeft + 1;
    // A title that fits exactly takes one line and any wider one takes two, whatever its length.
    // paintTitle() reads this choice back from the rectangle's height.
    const int lines = titleMetrics.horizontalAdvance(item.title) <= titleWidth ? 1 : 2;
    parts.title = QRect(textLeft, top + topHeight + lineGap, titleWidth, lines * titleMetrics.lineSpacing());
    if (item.taskCount > 0) {
        parts.progress = Mark{QRect(textLeft, parts.title.bottom() + 1 + lineGap + 1, titleWidth, progressHeight),
                              QStringLiteral("%1 of %2 checklist items done").arg(item.doneCount).arg(item.taskCount)};
    }
    return parts;
}

// Give the rectangle the row is actually drawn in, since the width decides which marks precede the
// count.
QRect ItemRowDelegate::attachmentCountRect(const QModelIndex& index, const QRect& rect) const
{
    return layout(model_.item(index.row()), rect).attachments;
}

// Ignores the option and measures at the view's width. The height is kept by path alone, so when
// an item changes in a way that alters its height, forgetHeights() has to be called before it is
// measured again.
QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = textWidth();
    if (width != heightsWidth_) {
        heights_.clear();
        heightsWidth_ = width;
    }
    const ItemSummary& item = model_.item(index.row());
    auto found = heights_.constFind(item.mdPath);
    if (found == heights_.cend()) {
        // Adds back what textWidth() took off, so layout() arrives at exactly `width` for the
        // title.
        const QRect rect(0, 0, width + 2 * horizontalPadding + iconWidth + iconGap, 0);
        const Layout parts = layout(item, rect);
        const int bottom = parts.progress ? parts.progress->rect.bottom() + 1 : parts.title.bottom() + 1;
        // Inserted only after layout(), whose call to fonts() may empty the table. Reassigning
        // `found` also replaces the iterator from the failed lookup.
        found = heights_.insert(item.mdPath, bottom + 2 * verticalPadding);
    }
    return {heightsWidth_ + 2 * horizontalPadding + iconWidth + iconGap, *found};
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Only the background panel comes from the style, which gives the row its selection look; the
    // contents are drawn over it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    const ItemSummary& item = model_.item(index.row());
    const Layout parts = layout(item, option.rect);
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);

    painter->save();
    const TypeIcon type = typeIcon(item.itemType);
    painter->drawPixmap(parts.typeIcon, icon(type.symbol, paletteColor(type.color, palette), iconWidth));
    paintTopLine(*painter, item, parts, palette, selected);
    painter->setPen(text);
    paintTitle(*painter, item.title, parts.title);
    if (parts.progress)
        paintProgress(*painter, item, parts.progress->rect, palette, selected ? std::optional(text) : std::nullopt);
    painter->restore();
}

void ItemRowDelegate::paintTopLine(QPainter& painter, const ItemSummary& item, const Layout& parts,
                                   const QPalette& palette, bool selected) const
{
    const Fonts& f = fonts();
    // Must be the same mark size that layout() uses, or the pixmaps would not match their
    // rectangles.
    const int markSize = f.caption2Metrics.height();
    if (item.id) {
        painter.setFont(f.id);
        painter.setPen(model_.isDuplicate(item.mdPath) ? paletteColor(PaletteRole::orange, palette)
                                                        : paletteColor(PaletteRole::secondary, palette));
    } else {
        painter.setFont(f.caption);
        painter.setPen(paletteColor(PaletteRole::tertiary, palette));
    }
    painter.drawText(parts.id, Qt::AlignLeft | Qt::AlignVCenter, parts.idText);
    if (item.status) StatusChip::paint(painter, parts.chip, *item.status, f.base, palette, selected);
    // layout() keeps badges from the front of this list, so equal positions mean the same badge
    // and the loop stops at the first one dropped.
    const QList<BadgeIcon> badge = progressBadge(item);
    for (qsizetype i = 0; i < badge.size() && i < parts.badges.size(); ++i)
        painter.drawPixmap(parts.badges[i].rect, icon(badge[i].symbol, paletteColor(badge[i].color, palette), markSize));
    if (parts.notApproved)
        painter.drawPixmap(parts.notApproved->rect,
                           icon(QStringLiteral("hand.raised.fill"), paletteColor(PaletteRole::orange, palette), markSize));
    if (!parts.attachments.isEmpty()) {
        const QColor secondary = paletteColor(PaletteRole::secondary, palette);
        const QRect clip(parts.attachments.left(), parts.attachments.top() + (parts.attachments.height() - markSize) / 2,
                         markSize, markSize);
        painter.drawPixmap(clip, icon(QStringLiteral("paperclip"), secondary, markSize));
        painter.setFont(f.caption2);
        painter.setPen(secondary);
        painter.drawText(parts.attachments.adjusted(markSize + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(item.attachmentCount));
    }
}

void ItemRowDelegate::paintTitle(QPainter& painter, const QString& title, const QRect& rect) const
{
    const Fonts& f = fonts();
    painter.setFont(f.base);
    const QFontMetrics& metrics = f.titleMetrics;
    if (rect.height() <= metrics.lineSpacing()) {
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, title);
        return;
    }
    // Two lines at most: the second ends in an ellipsis when the title goes on.
    QTextLayout lines(title, f.base);
    lines.beginLayout();
    QTextLine first = lines.createLine();
    first.setLineWidth(rect.width());
    lines.endLayout();
    const int cut = first.isValid() ? first.textLength() : 0;
    const QString rest = metrics.elidedText(title.mid(cut).trimmed(), Qt::ElideRight, rect.width());
    painter.drawText(QRect(rect.topLeft(), QSize(rect.width(), metrics.lineSpacing())), Qt::AlignLeft | Qt::AlignTop,
                     title.left(cut));
    painter.drawText(rect.adjusted(0, metrics.lineSpacing(), 0, 0), Qt::AlignLeft | Qt::AlignTop, rest);
}

// Hit areas are rebuilt from the row's rectangle, so dropped marks give no tooltip. The id joins
// in only when its shown text was shortened, and the "no id" text never does.
bool ItemRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const ItemSummary& item = model_.item(index.row());
    const Layout parts = layout(item, option.rect);
    QList<Mark> marks = parts.badges;
    if (item.id && parts.idText != *item.id) marks.append({parts.id, *item.id});
    if (parts.notApproved) marks.append(*parts.notApproved);
    if (parts.progress) marks.append(*parts.progress);
    for (const Mark& mark : marks) {
        // The area is widened by 1 pixel at the sides and 2 above and below, to make small marks
        // and the 5 pixel bar easier to hit. Where areas overlap, the earlier mark in the list
        // wins.
        if (mark.rect.adjusted(-1, -2, 1, 2).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), mark.text, view, mark.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace agendo::ui
