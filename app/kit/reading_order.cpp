/*
 * Flattens the parts into one list of widgets and picks the Tab stops from it. The list also keeps
 * widgets that take no Tab, so nextInReadingOrder can start from one of those. It is rebuilt at
 * each call and so follows widgets shown, hidden or disabled since.
 */
#include "kit/reading_order.h"

#include <QWidget>

namespace agendo::ui {
namespace {

// A part folded away in a splitter keeps its widgets shown, out of sight.
bool onScreen(const QWidget& part)
{
    const QWidget* parent = part.parentWidget();
    return part.isVisible() && (!parent || part.geometry().intersects(parent->rect()));
}

bool takesTab(const QWidget& widget, const QWidget& window)
{
    // A widget with a focus proxy passes its focus on, so counting it would stop twice at the same
    // place.
    return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget.focusProxy() &&
           widget.isEnabled() && widget.isVisibleTo(&window);
}

// Every widget of the parts, part by part, each part's in focus-chain order.
QList<QWidget*> partWidgets(const QList<QWidget*>& parts)
{
    QList<QWidget*> widgets;
    for (QWidget* part : parts) {
        if (!part || !onScreen(*part)) continue;
        QWidget* window = part->window();
        // The focus chain is a ring, so the walk ends on coming back to the window.
        for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain())
            if (part->isAncestorOf(widget)) widgets.append(widget);
    }
    return widgets;
}

}  // namespace

QList<QWidget*> readingOrderStops(const QList<QWidget*>& parts)
{
    QList<QWidget*> stops;
    for (QWidget* widget : partWidgets(parts))
        if (takesTab(*widget, *widget->window())) stops.append(widget);
    return stops;
}

QWidget* nextInReadingOrder(const QList<QWidget*>& parts, QWidget* from, bool forward)
{
    const QList<QWidget*> widgets = partWidgets(parts);
    const qsizetype at = widgets.indexOf(from);
    if (at < 0) return nullptr;
    const qsizetype count = widgets.size();
    for (qsizetype step = 1; step < count; ++step) {
        // In C++ the remainder of a negative number is negative, hence the added count: back from
        // 0 among 5, -1 % 5 is -1, and adding 5 gives 4.
        QWidget* widget = widgets[((forward ? at + step : at - step) % count + count) % count];
        if (takesTab(*widget, *widget->window())) return widget;
    }
    return nullptr;
}

}  // namespace agendo::ui
