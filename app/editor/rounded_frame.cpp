/*
 * Fills a rounded rectangle, then draws its outline on top; Qt allows such a painter only inside
 * the widget's paint event.
 */
#include "editor/rounded_frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace agendo::ui {

void paintRoundedFrame(QWidget& widget, qreal radius, const QBrush& fill)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the whole width of the outline inside the widget.
    path.addRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(widget.palette().mid().color(), 1));
    painter.drawPath(path);
}

}  // namespace agendo::ui
