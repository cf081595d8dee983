/*
 * Paints its text itself, cut to the current width on each paint, while text_ keeps the full
 * string for text() and the accessible name.
 */
#include "views/content/elided_label.h"

#include <QPainter>

namespace agendo::ui {

ElidedLabel::ElidedLabel(const QString& text, int minimum, int ideal, QWidget* parent)
    : QWidget(parent), text_(text), minimum_(minimum), ideal_(ideal)
{
    setAccessibleName(text);
    // Expanding lets a row widen it past `ideal`; the height stays at one line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ElidedLabel::sizeHint() const
{
    return {ideal_, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {minimum_, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace agendo::ui
