// The colours the window views name by role (accent, secondary text, the
// item kinds' hues), taken from a widget's QPalette so that they follow the
// desktop's light or dark scheme.
#pragma once

#include <QColor>
#include <QPalette>

namespace agendo::ui {

enum class PaletteRole {
    accent,
    primary,
    secondary,
    tertiary,
    textBackground,
    windowBackground,
    red,
    orange,
    yellow,
    green,
    teal,
    blue,
    purple,
    gray,
};

// A palette is dark when its window colour is darker than its text.
bool isDark(const QPalette& palette);
QColor paletteColor(PaletteRole role, const QPalette& palette);
// The role's colour at `opacity` (0 to 1), for tinted backgrounds.
QColor paletteColor(PaletteRole role, const QPalette& palette, double opacity);

}  // namespace agendo::ui
