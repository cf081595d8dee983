// Rules for image file names and for writing image paths into Markdown and reading them back.
// Nothing here touches the disk except relativePath, which resolves symbolic links; whether a
// file exists or has the same content is asked of the caller.
#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet {

// How a path with spaces or parentheses is written as a Markdown link destination.
enum class ImagePathStyle {
    AngleBrackets,  // "<my file.png>"
    UrlEncoded,     // "my%20file.png"
};

// "angleBrackets" and "urlEncoded", the stored form.
QString rawValue(ImagePathStyle style);
std::optional<ImagePathStyle> imagePathStyle(QStringView rawValue);
// Every style, in declaration order.
const std::vector<ImagePathStyle>& allImagePathStyles();

namespace ImageNaming {

// Where a new image goes: a free name to write, or an existing file with the same content.
struct Placement {
    enum class Kind { Write, Reuse };
    Kind kind = Kind::Write;
    QString name;

    static Placement write(QString name) { return {Kind::Write, std::move(name)}; }
    static Placement reuse(QString name) { return {Kind::Reuse, std::move(name)}; }
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The 11 lowercase image extensions: png jpg jpeg gif webp svg heic heif bmp tiff tif.
const QSet<QString>& supportedExtensions();

// Whether the URL's path extension, lowercased, is an image extension; the scheme is ignored.
bool isImage(const QUrl& url);

// The wanted name when `exists` says it is free; else the first of name, name-1, name-2, ...
// that `identical` says holds the same content (reuse) or `exists` says is free (write).
// `identical` is only asked about names that exist.
Placement placement(const QString& name, const std::function<bool(const QString&)>& exists,
                    const std::function<bool(const QString&)>& identical);

// "image-yyyyMMdd-HHmmss.<ext>" for the instant in the given zone, in Western digits whatever
// the user's locale.
QString pastedName(const QDateTime& date, QStringView ext, const QTimeZone& timeZone);

// The path from a folder to a file, "/"-separated, through resolved symbolic links: "" for the
// folder itself, "../b/x.png" for a sibling folder's file.
QString relativePath(const QUrl& fromFolder, const QUrl& toFile);

// "/" and ":" become "-"; with `normalize` also lowercased, and each run of white space
// (line breaks included) becomes one "-".
QString sanitize(QStringView name, bool normalize);

// The destination to write for a relative path: unchanged unless it holds a space or a
// parenthesis, else in angle brackets or percent-encoded as the style says.
QString markdownPath(QStringView path, ImagePathStyle style);

// The file path a destination names: angle brackets and a double-quoted title dropped,
// percent escapes decoded (kept as written when they are malformed).
QString decodeMarkdownPath(QStringView destination);

}  // namespace ImageNaming
}  // namespace scrivlet

#pragma GCC visibility pop
