/*
 * Draws a frame over its parent, whose size it follows through an event filter, and starts hidden,
 * leaving it to its owner to show it.
 */
#include "views/content/drop_outline.h"

#include "kit/palette_roles.h"

#include <QEvent>
#include <QPainter>

namespace agendo::ui {

DropOutline::DropOutline(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dropOutline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

// Returning false lets the parent handle its resize too.
bool DropOutline::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void DropOutline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(paletteColor(PaletteRole::accent, palette()), 3);
    painter.setPen(pen);
    // The 3 point stroke is centred on a path inset by 4, so its outer edge stays 2.5 points
    // inside.
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 8, 8);
}

}  // namespace agendo::ui
