// The preview's image URL schemes: repo files ("nibbet-asset://local/<path>"),
// web images ("nibbet-remote://fetch/<encoded URL>") and copy requests
// ("nibbet-image://copy/<path>", never served).
#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>

namespace agendo::ui::ImageSchemes {

inline const QByteArray asset = "nibbet-asset";
inline const QByteArray remote = "nibbet-remote";
inline const QByteArray image = "nibbet-image";

// Registers the three schemes with the web engine. Must run before the
// QApplication is created.
void registerSchemes();

// The repo file an asset or image URL names, when it lies inside the notes
// folder by its real path; nothing for another scheme or host, a query, a
// fragment, an empty path or anything outside.
std::optional<std::filesystem::path> fileFor(const QUrl& url, const std::optional<std::filesystem::path>& notesFolder);

// The web URL a remote URL names: http or https only, no query or fragment on
// the scheme URL itself.
std::optional<QUrl> remoteTarget(const QUrl& url);

}  // namespace agendo::ui::ImageSchemes
