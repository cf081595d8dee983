#include "editor/highlight_palette.h"

namespace agendo::ui {

namespace {

QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

}  // namespace

// Every colour a character is drawn in reads at 4.5:1 or more on the text background and on the
// code background over it: the system hues keep their hue and saturation and are darkened (light)
// or lightened (dark) only as far as that takes; the greys are the text colour faded no further.
HighlightPalette HighlightPalette::light()
{
    HighlightPalette p;
    p.text = rgb(0, 0, 0, 0.85);
    p.marker = rgb(0, 0, 0, 0.55);
    p.heading = rgb(0.05, 0.3, 0.7);
    p.code = rgb(0.75, 0.1, 0.25);
    p.codeBackground = rgb(0, 0, 0, 0.045);
    p.list = QColor(0x9e5d00);
    p.secondary = rgb(0, 0, 0, 0.62);
    p.quote = p.secondary;
    p.link = rgb(0.0, 0.408, 0.855);
    p.url = p.secondary;
    p.frontMatter = QColor(0xa135d8);
    p.html = QColor(0x217686);
    p.math = QColor(0x217c37);
    p.missingImage = rgb(1.0, 0.231, 0.188);
    // teal, indigo, brown, green, pink, cyan, mint
    p.fence = {QColor(0x217686), rgb(0.345, 0.337, 0.839), QColor(0x81684a), QColor(0x217c37),
               QColor(0xda002a), QColor(0x1473a1), QColor(0x007974)};
    return p;
}

HighlightPalette HighlightPalette::dark()
{
    HighlightPalette p;
    p.text = rgb(1, 1, 1, 0.85);
    p.marker = rgb(1, 1, 1, 0.55);
    p.heading = rgb(0.55, 0.75, 1.0);
    p.code = rgb(1.0, 0.55, 0.55);
    p.codeBackground = rgb(1, 1, 1, 0.06);
    p.list = rgb(1.0, 0.624, 0.039);
    p.secondary = rgb(1, 1, 1, 0.62);
    p.quote = p.secondary;
    p.link = QColor(0x57a8ff);
    p.url = p.secondary;
    p.frontMatter = QColor(0xd087f6);
    p.html = rgb(0.251, 0.784, 0.878);
    p.math = rgb(0.188, 0.82, 0.345);
    p.missingImage = rgb(1.0, 0.271, 0.227);
    p.fence = {rgb(0.251, 0.784, 0.878), QColor(0x9d9cf0), QColor(0xbaa181), rgb(0.188, 0.82, 0.345),
               QColor(0xff7a94), rgb(0.392, 0.824, 1.0), rgb(0.388, 0.902, 0.886)};
    return p;
}

const HighlightPalette& HighlightPalette::forPalette(const QPalette& palette)
{
    static const HighlightPalette lightValues = light();
    static const HighlightPalette darkValues = dark();
    bool isDark = palette.color(QPalette::Base).lightnessF() < palette.color(QPalette::Text).lightnessF();
    return isDark ? darkValues : lightValues;
}

}  // namespace agendo::ui
