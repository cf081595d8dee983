// Tab and Shift+Tab through a window part by part, in the order the reader
// meets the parts, rather than in the order their widgets were made: a view
// rebuilt later would otherwise come last. Inside a part the stops keep the
// window's own focus chain.
#pragma once

#include <QList>

class QWidget;

namespace agendo::ui {

// The widgets of `parts` that Tab stops at now (shown, enabled, taking Tab focus), part by part.
QList<QWidget*> readingOrderStops(const QList<QWidget*>& parts);

// The stop after `from` (before it when `forward` is false), wrapping around; none when
// `from` lies in none of the parts or no part has a stop.
QWidget* nextInReadingOrder(const QList<QWidget*>& parts, QWidget* from, bool forward);

}  // namespace agendo::ui
