/*
 * Small pieces for building rows: a tinted background, a label cut in the middle and an icon
 * beside a label. TintedBox looks up its colour at each paint and so follows the palette, while
 * symbolRow and setTextRole fix theirs when called.
 */
#include "kit/row_widgets.h"

#include "icons/symbol_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace agendo::ui {

TintedBox::TintedBox(PaletteRole role, double opacity, QWidget* parent)
    : QWidget(parent),
      role_(role),
      opacity_(opacity)
{
}

void TintedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, paletteColor(role_, palette(), opacity_));
}

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The text on show depends on the width, so the width must not depend on the text: Ignored
    // leaves it to the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MiddleElidedLabel::setFullText(const QString& text)
{
    // QLabel holds only the cut text, so the whole is kept here to cut again when the width
    // changes.
    full_ = text;
    setToolTip(text);
    elide();
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void MiddleElidedLabel::elide()
{
    QString line = full_;
    // A line break would make the label taller than one line; the tooltip keeps the breaks.
    line.replace(u'\n', u' ');
    setText(fontMetrics().elidedText(line, Qt::ElideMiddle, std::max(width(), 0)));
}

QHBoxLayout* symbolRow(const QString& symbol, QLabel* label, PaletteRole role)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel;
    const int side = label->fontMetrics().height();
    // The icon's colour is taken before setTextRole changes the label's palette. Afterwards a
    // secondary icon would be faded twice, to about 0.3 instead of 0.55.
    icon->setPixmap(tintedPixmap(symbolIcon(symbol), QSize(side, side), label->devicePixelRatioF(),
                                 paletteColor(role, label->palette())));
    icon->setFixedSize(side, side);
    setTextRole(*label, role);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return row;
}

QFont scaledFont(const QWidget& widget, double factor)
{
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

void setTextRole(QWidget& widget, PaletteRole role)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, paletteColor(role, palette));
    palette.setColor(QPalette::Text, paletteColor(role, palette));
    widget.setPalette(palette);
}

}  // namespace agendo::ui
