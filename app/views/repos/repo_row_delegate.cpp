/*
 * Lays out, paints and explains one repo row from the model's state, keeping none of its own. The
 * star and the current mark get their places from two static functions, which painting, tooltips
 * and the view's click handling share, so what is seen is also what is hit. The text takes the
 * width left between the icon and those marks. Changing a size or gap therefore moves the drawing
 * and the hit areas together.
 */
#include "views/repos/repo_row_delegate.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "model/app_settings.h"
#include "model/path_normalization.h"
#include "views/item/status_chip.h"
#include "views/repos/repo_list_model.h"
#include "views/repos/repo_list_texts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace agendo::ui {
namespace {

constexpr int padding = 8;
constexpr int iconSize = 16;
constexpr int markSize = 14;
constexpr int gap = 6;

}  // namespace

RepoRowDelegate::RepoRowDelegate(const RepoListModel& model, const AppSettings& settings, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), settings_(settings)
{
}

// QRect::right() is the last pixel inside, hence the + 1. For a row 300 wide and 40 high at the
// origin, right() is 299 and the star starts at 278, covering 278 to 291 with 8 pixels free after
// it; its top is 19 - 7 = 12.
QRect RepoRowDelegate::starRect(const QRect& row)
{
    return {row.right() - padding - markSize + 1, row.center().y() - markSize / 2, markSize, markSize};
}

// One mark and one gap to the left of the star: in a 300 pixel row it starts at 278 - 20 = 258.
QRect RepoRowDelegate::currentMarkRect(const QRect& row)
{
    return starRect(row).translated(-(markSize + gap), 0);
}

// Two text lines, 1 pixel between them and 8 to spare: font heights of 16 and 13 give 38. The line
// arithmetic in paint() must match this, or the text no longer fits the row.
QSize RepoRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics name(option.font);
    const QFontMetrics path(captionFont(option.font));
    return {option.rect.width(), name.height() + 1 + path.height() + 8};
}

void RepoRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // The style draws just the row's background from this copy; icon, marks and both text lines
    // are painted below.
    panel.text.clear();
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    const QString path = model_.path(index.row());
    const bool missing = model_.isMissing(path);
    const bool current = model_.isCurrent(path);
    const bool favorite = model_.isFavorite(path);
    const QPalette& palette = option.palette;
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    const QRect row = option.rect;

    painter->save();
    // Set after the background is drawn, so a missing folder's content is dimmed but its selection
    // colour is not.
    painter->setOpacity(missing ? 0.55 : 1.0);
    const QRect icon(row.left() + padding, row.center().y() - iconSize / 2, iconSize, iconSize);
    painter->drawPixmap(icon, tintedPixmap(symbolIcon(missing ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("shippingbox")),
                                           icon.size(), ratio,
                                           paletteColor(missing ? PaletteRole::orange : PaletteRole::secondary, palette)));
    int right = row.right() - padding;
    const bool showsStar = favorite || model_.hoveredRow() == index.row();
    if (showsStar) {
        painter->drawPixmap(starRect(row), tintedPixmap(symbolIcon(favorite ? QStringLiteral("star.fill") : QStringLiteral("star")),
                                                        QSize(markSize, markSize), ratio,
                                                        paletteColor(favorite ? PaletteRole::yellow : PaletteRole::secondary, palette)));
    }
    // The star's place stays reserved while no star is drawn, so the text does not shift or elide
    // anew when the pointer enters the row.
    right = starRect(row).left() - gap;
    if (current) {
        painter->drawPixmap(currentMarkRect(row), tintedPixmap(symbolIcon(QStringLiteral("checkmark")), QSize(markSize, markSize),
                                                               ratio, paletteColor(PaletteRole::secondary, palette)));
        right = currentMarkRect(row).left() - gap;
    }
    const int left = icon.right() + 1 + gap;
    // A very narrow row could give a negative width. For a 300 pixel row, left is 30 and right
    // 272, so the text gets 242 pixels, or 222 beside the current mark.
    const int width = std::max(0, right - left);
    QFont nameFont = option.font;
    // The name is measured with this weight too, since semibold text is wider and would be elided
    // in the wrong place otherwise.
    if (current) nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    const QFont pathFont = captionFont(option.font);
    const QFontMetrics pathMetrics(pathFont);
    const int top = row.center().y() - (nameMetrics.height() + 1 + pathMetrics.height()) / 2;
    const bool selected = option.state & QStyle::State_Selected;
    painter->setFont(nameFont);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(QDir(path).dirName(), Qt::ElideRight, width));
    painter->setFont(pathFont);
    painter->setPen(paletteColor(PaletteRole::secondary, palette));
    // Elided in the middle, so that both the start of the path and the repo's folder at its end
    // stay readable.
    painter->drawText(QRect(left, top + nameMetrics.height() + 1, width, pathMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      pathMetrics.elidedText(PathNormalization::abbreviatedWithTilde(path, QDir::homePath()), Qt::ElideMiddle, width));
    painter->restore();
}

bool RepoRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    // Anything but a tooltip request on a real row goes to the base class.
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString path = model_.path(index.row());
    QString text;
    const bool favorite = model_.isFavorite(path);
    // The marks are tried before the row's own text, and the star counts only under the condition
    // by which paint() draws it.
    if ((favorite || model_.hoveredRow() == index.row()) && starRect(option.rect).contains(event->pos()))
        text = favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites");
    else if (model_.isCurrent(path) && currentMarkRect(option.rect).contains(event->pos()))
        text = QStringLiteral("This window's repo");
    else
        text = repoRowTooltip(path, model_.isMissing(path), settings_.openReposInSameWindow());
    // The tip is tied to the row's rectangle, so it goes away when the pointer leaves the row.
    QToolTip::showText(event->globalPos(), text, view, option.rect);
    return true;
}

}  // namespace agendo::ui
