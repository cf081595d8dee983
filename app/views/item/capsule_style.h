// The tinted capsule the header's small buttons sit on.
#pragma once

#include <QColor>
#include <QString>

namespace agendo::ui {

// A style sheet for a QToolButton: text in `color` on `color` at `opacity`,
// padded `vertical` and 7 points, with corners of `radius` (a capsule when half the height).
QString capsuleStyleSheet(const QColor& color, double opacity, int vertical, int radius);

}  // namespace agendo::ui
