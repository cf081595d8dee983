/*
 * Writes one colour into the style sheet twice, as rgba() text: at its own alpha for the label and
 * at the given opacity for the background.
 */
#include "views/item/capsule_style.h"

namespace agendo::ui {
namespace {

QString rgba(const QColor& color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

}  // namespace

QString capsuleStyleSheet(const QColor& color, double opacity, int vertical, int radius)
{
    // The two-string arg() fills %1 and %2 in one go, which leaves %3 for the radius.
    return QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: %3px; padding: %4px 7px; }")
        .arg(rgba(color, color.alphaF()), rgba(color, opacity))
        .arg(radius)
        .arg(vertical);
}

}  // namespace agendo::ui
