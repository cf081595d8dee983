// Image references in Markdown text: writing them (a standalone image block, safe alternative
// text, the Image Link template) and reading them (every Markdown image and double-quoted
// HTML img tag outside code, and removing every reference to one file).
#pragma once

#include <scrivlet/image_naming.h>
#include <scrivlet/range.h>

#include <QString>
#include <QStringView>

#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet {

namespace ImageReference {

// The text with every "]" removed and every line feed replaced by a space.
QString alt(QStringView text);

// "\n![<file name>](<path as written for the style>)\n": on a line of its own wherever it goes.
QString block(QStringView filename, QStringView path, ImagePathStyle style);

struct LinkTemplate {
    QString text;     // "![<alt>](https://)"
    Range selection;  // relative to the start of `text`
    friend bool operator==(const LinkTemplate&, const LinkTemplate&) = default;
};

// What the Image Link command puts in place of the selected text: with alternative text
// "https://" is selected for the address, without it the caret waits between the brackets.
LinkTemplate linkTemplate(QStringView selection);

}  // namespace ImageReference

namespace ImageReferenceScanner {

struct Match {
    Range range;             // from "!" to the closing ")", or the whole img tag
    Range destinationRange;  // as written: angle brackets kept, title left out; the src value
    QString path;            // the destination decoded, or the src value percent-decoded
    QString alt;             // between the brackets as written, or the first alt="..." value
    bool isHTML = false;

    friend bool operator==(const Match&, const Match&) = default;
};

// Every reference in document order, paragraph by paragraph; fenced code, indented code and
// inline code spans are left out. A reference may span the lines of one paragraph.
std::vector<Match> matches(QStringView text);

// The text without the references whose path equals `path`; what surrounds them stays.
QString removingReferences(QStringView path, QStringView text);

}  // namespace ImageReferenceScanner
}  // namespace scrivlet

#pragma GCC visibility pop
