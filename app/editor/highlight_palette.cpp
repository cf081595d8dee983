#include "editor/highlight_palette.h"

namespace agendo::ui {

namespace {

QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

}  // namespace

HighlightPalette HighlightPalette::light()
{
    HighlightPalette p;
    p.text = rgb(0, 0, 0, 0.85);
    p.marker = rgb(0, 0, 0, 0.26);
    p.heading = rgb(0.05, 0.3, 0.7);
    p.code = rgb(0.75, 0.1, 0.25);
    p.codeBackground = rgb(0, 0, 0, 0.045);
    p.list = rgb(1.0, 0.584, 0.0);
    p.secondary = rgb(0, 0, 0, 0.5);
    p.quote = p.secondary;
    p.link = rgb(0.0, 0.408, 0.855);
    p.url = p.secondary;
    p.frontMatter = rgb(0.686, 0.322, 0.871);
    p.html = rgb(0.188, 0.69, 0.78);
    p.math = rgb(0.204, 0.78, 0.349);
    p.missingImage = rgb(1.0, 0.231, 0.188);
    // teal, indigo, brown, green, pink, cyan, mint
    p.fence = {rgb(0.188, 0.69, 0.78), rgb(0.345, 0.337, 0.839), rgb(0.635, 0.518, 0.369),
               rgb(0.204, 0.78, 0.349), rgb(1.0, 0.176, 0.333), rgb(0.196, 0.678, 0.902),
               rgb(0.0, 0.78, 0.745)};
    return p;
}

HighlightPalette HighlightPalette::dark()
{
    HighlightPalette p;
    p.text = rgb(1, 1, 1, 0.85);
    p.marker = rgb(1, 1, 1, 0.25);
    p.heading = rgb(0.55, 0.75, 1.0);
    p.code = rgb(1.0, 0.55, 0.55);
    p.codeBackground = rgb(1, 1, 1, 0.06);
    p.list = rgb(1.0, 0.624, 0.039);
    p.secondary = rgb(1, 1, 1, 0.55);
    p.quote = p.secondary;
    p.link = rgb(0.255, 0.612, 1.0);
    p.url = p.secondary;
    p.frontMatter = rgb(0.749, 0.353, 0.949);
    p.html = rgb(0.251, 0.784, 0.878);
    p.math = rgb(0.188, 0.82, 0.345);
    p.missingImage = rgb(1.0, 0.271, 0.227);
    p.fence = {rgb(0.251, 0.784, 0.878), rgb(0.369, 0.361, 0.902), rgb(0.675, 0.557, 0.408),
               rgb(0.188, 0.82, 0.345), rgb(1.0, 0.216, 0.373), rgb(0.392, 0.824, 1.0),
               rgb(0.388, 0.902, 0.886)};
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
