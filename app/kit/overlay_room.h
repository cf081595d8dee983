// Overlays inside a window (pickers, popups) stay within the pane of the view
// they belong to, so that one pane's overlay never covers another pane, such
// as the assistant panel beside the content. A pane is marked once; a view
// outside every marked pane may use its whole window.
#pragma once

#include <QRect>

class QWidget;

namespace agendo::ui {

void markOverlayRoom(QWidget& pane);

// The marked pane around `view`, else its whole window, in window coordinates.
QRect overlayRoom(const QWidget& view);

}  // namespace agendo::ui
