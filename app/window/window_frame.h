// A window's frame as stored in a session: "x y width height" in whole pixels.
#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace agendo::ui {

QString frameString(const QRect& frame);
// Nothing unless the text holds exactly four integers with a positive size.
std::optional<QRect> parseFrame(const QString& text);

}  // namespace agendo::ui
