// Copies the repo image a scheme URL names to the system clipboard.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>

class QClipboard;

namespace agendo::ui::ImageClipboard {

inline const QString copiedMessage = QStringLiteral("Image copied.");
inline const QString failedMessage = QStringLiteral("This image couldn't be copied.");

// Copies the image named by an asset or image URL; answers the status-bar
// message for the outcome. Failures are also logged.
QString copy(const QUrl& link, const std::optional<std::filesystem::path>& notesFolder);

// Puts image bytes on the clipboard under their own MIME type, plus a decoded
// image for types other than PNG. False, with the clipboard untouched, when the
// bytes are no image or can't be decoded.
bool writeImage(const QByteArray& data, QClipboard& clipboard);

}  // namespace agendo::ui::ImageClipboard
