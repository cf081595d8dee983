// Pasted rich text as Markdown: the clipboard's HTML becomes headings, paragraphs, block
// quotes, fenced code, rules, nested lists, pipe tables, emphasis, code spans and links.
//
// Images are not written here, since only the caller knows where each one ends up: every image
// becomes a placeholder (U+E000, its index in decimal, U+E001) and is listed in the result; the
// caller stores the images and puts one Markdown text per image back with fill(). Conversion
// never fails: what it does not know it renders as plain text or drops. Every function is pure
// and may run on any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet::HTMLMarkdown {

struct Image {
    QString src;  // the "src" attribute, references decoded, never empty
    QString alt;  // the "alt" attribute, or empty

    friend bool operator==(const Image&, const Image&) = default;
};

struct Result {
    QString markdown;           // image i stands in it as placeholder(i)
    std::vector<Image> images;  // in document order

    friend bool operator==(const Result&, const Result&) = default;
};

// `tableWidth` is the editor's table layout width in display columns: a table wider than it
// is written compactly (MarkdownTable::layoutWidth).
Result convert(QStringView html, std::optional<qsizetype> tableWidth = std::nullopt);

QString placeholder(qsizetype index);
// Placeholder i replaced by texts[i]; placeholders beyond the list stay.
QString fill(QStringView markdown, const std::vector<QString>& texts);

// Quick looks at the raw HTML, without parsing it: an "img" element with a "src" attribute,
// and a list item element.
bool hasImages(QStringView html);
bool hasLists(QStringView html);

// An image given inline as a "data:image/…" address.
struct DataURL {
    QByteArray data;  // never empty
    QString ext;      // "png", "jpg", "svg", "gif", …, without a dot
};

// Nothing when the address is no data address, its media type is not an image, the payload
// does not decode or decodes to nothing. Whether the bytes match the type is not checked.
std::optional<DataURL> decodeDataURL(QStringView address);

}  // namespace scrivlet::HTMLMarkdown

#pragma GCC visibility pop
