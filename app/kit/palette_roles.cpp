/*
 * Resolves a role in one of two ways: from the palette itself, faded for the quieter text roles,
 * or from a fixed pair of hues of which isDark picks one. Nothing is cached, so a caller that
 * stores a colour must ask again when the palette changes.
 */
#include "kit/palette_roles.h"

namespace agendo::ui {
namespace {

struct Hue {
    QRgb light;
    QRgb dark;
};

// The hues keep their name in both schemes; the dark ones are lighter so
// they keep their contrast on a dark background.
Hue hue(PaletteRole role)
{
    switch (role) {
    case PaletteRole::red: return {qRgb(255, 59, 48), qRgb(255, 69, 58)};
    case PaletteRole::orange: return {qRgb(255, 149, 0), qRgb(255, 159, 10)};
    case PaletteRole::yellow: return {qRgb(204, 160, 0), qRgb(255, 214, 10)};
    case PaletteRole::green: return {qRgb(40, 167, 69), qRgb(48, 209, 88)};
    case PaletteRole::teal: return {qRgb(0, 140, 160), qRgb(64, 200, 224)};
    case PaletteRole::blue: return {qRgb(0, 122, 255), qRgb(10, 132, 255)};
    case PaletteRole::purple: return {qRgb(175, 82, 222), qRgb(191, 90, 242)};
    case PaletteRole::gray: return {qRgb(142, 142, 147), qRgb(152, 152, 157)};
    // A role without a hue gives zeros, which QColor reads as opaque black because it ignores the
    // alpha of a QRgb.
    default: return {};
    }
}

QColor withAlpha(QColor color, double alpha)
{
    // Multiplies the alpha the colour already has, so fades combine: opaque text as secondary at
    // opacity 0.5 ends at 0.55 * 0.5 = 0.275.
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

}  // namespace

bool isDark(const QPalette& palette)
{
    // Equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor paletteColor(PaletteRole role, const QPalette& palette)
{
    switch (role) {
    case PaletteRole::accent: return palette.color(QPalette::Highlight);
    case PaletteRole::primary: return palette.color(QPalette::WindowText);
    // Secondary and tertiary text: the text colour faded, as placeholder text is.
    case PaletteRole::secondary: return withAlpha(palette.color(QPalette::WindowText), 0.55);
    case PaletteRole::tertiary: return withAlpha(palette.color(QPalette::WindowText), 0.3);
    case PaletteRole::textBackground: return palette.color(QPalette::Base);
    case PaletteRole::windowBackground: return palette.color(QPalette::Window);
    // The hue roles land here, and so would a new role not listed above, which then needs a pair
    // in hue().
    default: {
        const Hue pair = hue(role);
        return QColor(isDark(palette) ? pair.dark : pair.light);
    }
    }
}

QColor paletteColor(PaletteRole role, const QPalette& palette, double opacity)
{
    return withAlpha(paletteColor(role, palette), opacity);
}

}  // namespace agendo::ui
