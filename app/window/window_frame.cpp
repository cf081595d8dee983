/*
 * Writes a window frame as four numbers, x, y, width and height, and reads it back, so QRect(10,
 * 20, 800, 600) becomes "10 20 800 600".
 */
#include "window/window_frame.h"

#include <QStringList>

namespace agendo::ui {

QString frameString(const QRect& frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> parseFrame(const QString& text)
{
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = pieces[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // The position may be negative, but an empty size is refused.
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

}  // namespace agendo::ui
