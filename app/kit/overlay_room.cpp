/*
 * Marks panes with a dynamic property and looks for the mark from the view upwards, so the nearest
 * marked pane wins.
 */
#include "kit/overlay_room.h"

#include <QWidget>

namespace agendo::ui {
namespace {

const char* const roomProperty = "agendoOverlayRoom";

}  // namespace

void markOverlayRoom(QWidget& pane)
{
    pane.setProperty(roomProperty, true);
}

QRect overlayRoom(const QWidget& view)
{
    const QWidget* window = view.window();
    for (const QWidget* widget = &view; widget && widget != window; widget = widget->parentWidget()) {
        // Clipped to the window: a pane reaching past its edge offers only the part inside.
        if (widget->property(roomProperty).toBool())
            return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()) & window->rect();
    }
    return window->rect();
}

}  // namespace agendo::ui
