// Between the file system and the places where images are taken in or shown: the files a paste
// or drop brings, and the image paths the preview may serve, confined to the notes folder.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <filesystem>
#include <optional>

#pragma GCC visibility push(default)

namespace scrivlet {

namespace ImageSources {

// "mov", "mp4", "m4v": the movie half of a Live Photo, dropped when its still image comes along.
const QSet<QString>& movieExtensions();

// The files to take in, in input order: a Live Photo bundle (".pvt", ".livephoto") gives its
// still image (the first by name), and a movie beside its own still image is dropped. Every
// other URL passes; only bundles are listed, and nothing fails.
QList<QUrl> files(const QList<QUrl>& urls);

}  // namespace ImageSources

namespace PreviewImagePath {

// The file a preview request names (a decoded "/"-separated path relative to the notes folder),
// when it lies inside the notes folder by its real path: ".." and symbolic links are resolved
// before the check. Nothing for an empty or absolute path or anything outside; the file need
// not exist.
std::optional<std::filesystem::path> resolve(QStringView path, const std::filesystem::path& notesFolder);

// An image reference written in a note, as a path relative to the notes folder; `noteFolder` is
// the note's folder relative to it ("" at the top). Nothing for absolute paths, URLs with a
// scheme, queries and fragments, NUL characters, and paths that climb above the notes folder.
std::optional<QString> relativeToNotes(QStringView reference, QStringView noteFolder);

// Every segment percent-encoded for a URL path ("/" kept between them, empty segments dropped).
QString encoded(QStringView path);

}  // namespace PreviewImagePath

}  // namespace scrivlet

#pragma GCC visibility pop
