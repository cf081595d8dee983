// The look of the editor's floating overlays (the table toolbar, anchored panels): a rounded
// rectangle filled and outlined from the palette at paint time, so it follows the appearance.
#pragma once

#include <QBrush>

class QWidget;

namespace agendo::ui {

void paintRoundedFrame(QWidget& widget, qreal radius, const QBrush& fill);

}  // namespace agendo::ui
