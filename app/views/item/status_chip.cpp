/*
 * Maps a status word to a palette colour and draws it as a tinted capsule with the word in the
 * full colour. The colour functions feed the static paint(), which gets its box from sizeFor(),
 * the same function that answers sizeHint(). The widget's paintEvent() goes through that paint()
 * too, so a chip looks the same hosted or drawn into a row. Sizing and drawing share chipFont()
 * and the paddings, so they must change together.
 */
#include "views/item/status_chip.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace agendo::ui {
namespace {

constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 2;
constexpr double fillOpacity = 0.18;

}  // namespace

PaletteRole statusColorRole(const QString& status)
{
    static const QHash<QString, PaletteRole> roles{
        {QStringLiteral("done"), PaletteRole::green},       {QStringLiteral("verified"), PaletteRole::green},
        {QStringLiteral("fixed"), PaletteRole::green},      {QStringLiteral("partial"), PaletteRole::blue},
        {QStringLiteral("in-progress"), PaletteRole::blue}, {QStringLiteral("confirmed"), PaletteRole::teal},
        {QStringLiteral("planned"), PaletteRole::teal},     {QStringLiteral("dropped"), PaletteRole::gray},
        {QStringLiteral("wont-fix"), PaletteRole::gray},    {QStringLiteral("duplicate"), PaletteRole::gray},
        {QStringLiteral("open"), PaletteRole::orange},      {QStringLiteral("proposed"), PaletteRole::orange},
    };
    return roles.value(status, PaletteRole::secondary);
}

QColor statusColor(const QString& status, const QPalette& palette)
{
    return paletteColor(statusColorRole(status), palette);
}

QFont captionFont(const QFont& font)
{
    QFont caption = font;
    // A font sized in pixels reports a point size of -1 and keeps its size; a 13 pt font becomes
    // 10 pt.
    if (caption.pointSizeF() > 0) caption.setPointSizeF(caption.pointSizeF() * 10.0 / 13.0);
    return caption;
}

QFont chipFont(const QFont& font)
{
    QFont caption = captionFont(font);
    caption.setWeight(QFont::Medium);
    return caption;
}

StatusChip::StatusChip(const QString& status, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusChip"));
    setStatus(status);
}

void StatusChip::setStatus(const QString& status)
{
    status_ = status;
    setAccessibleName(status);
    // The hint depends on the word's width, so a layout has to ask again; a repaint alone would
    // keep the old size.
    updateGeometry();
    update();
}

QSize StatusChip::sizeFor(const QString& status, const QFont& font)
{
    const QFontMetrics metrics(chipFont(font));
    return {metrics.horizontalAdvance(status) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void StatusChip::paint(QPainter& painter, const QRect& rect, const QString& status, const QFont& font,
                       const QPalette& palette, bool onSelection)
{
    const QColor color = statusColor(status, palette);
    const QSize size = sizeFor(status, font);
    // Left-aligned and vertically centred: in a row 30 high, a chip 20 high starts 5 below the
    // top. The width is the word's own, so a long word can run past `rect`.
    const QRectF chip(rect.left(), rect.top() + (rect.height() - size.height()) / 2.0, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    if (onSelection) painter.fillPath(capsule, palette.color(QPalette::Base));
    QColor fill = color;
    // Only the fill is translucent; `color` stays as it is for the text.
    fill.setAlphaF(fillOpacity);
    painter.fillPath(capsule, fill);
    painter.setPen(color);
    painter.setFont(chipFont(font));
    painter.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, status);
    painter.restore();
}

QSize StatusChip::sizeHint() const { return sizeFor(status_, font()); }

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), status_, font(), palette());
}

}  // namespace agendo::ui
