// The highlighter's colour roles, each with a light and a dark value; which one applies follows
// the palette the editor is drawn with.
#pragma once

#include <QColor>
#include <QPalette>

#include <array>

namespace agendo::ui {

struct HighlightPalette {
    QColor text;
    QColor marker;
    QColor heading;
    QColor code;
    QColor codeBackground;
    QColor list;
    QColor quote;
    QColor link;
    QColor url;
    QColor frontMatter;
    QColor html;
    QColor math;
    QColor secondary;
    QColor missingImage;
    // Content colours of fenced blocks with a language, picked by the language's code points.
    std::array<QColor, 7> fence;

    static HighlightPalette light();
    static HighlightPalette dark();
    // Dark when the palette's base (text background) is darker than its text.
    static const HighlightPalette& forPalette(const QPalette& palette);
};

}  // namespace agendo::ui
