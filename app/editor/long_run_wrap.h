// Wraps a text layout's rows at word boundaries, or anywhere where a word does not fit, exactly as
// QTextOption::WrapAtWordBoundaryOrAnywhere does, in time that grows with the text.
//
// Qt's own wrapping looks ahead to the next break opportunity before it settles each row, so a run
// without one costs it time quadratic in the run: 175 ms for a line of 100,000 "a" at 780 pixels,
// against 10 ms here. Rows that start more than `longRunLength` characters before the next break
// opportunity are filled anywhere at once, which is what Qt ends with for them.
#pragma once

#include <QTextLayout>

#include <functional>

namespace agendo::ui {

// Shorter texts cannot hold a slow run: the plain layout serves them.
inline constexpr qsizetype longRunLength = 1000;

// Lays out `layout` (beginLayout to endLayout) at `width` per row, calling `placed` with each
// finished row; the layout stops early once `placed` returns false. True when every row is laid
// out. `text` is the layout's text: its own, or its block's for a block's layout (whose own is
// empty). The layout's text option is kept; its wrap mode is taken as word boundary or anywhere.
bool wrapLongRuns(QTextLayout& layout, QString text, qreal width, const std::function<bool(QTextLine&)>& placed);

}  // namespace agendo::ui
