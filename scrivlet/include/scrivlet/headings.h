// The ATX headings of a document ("#" to "######" in the first column, outside fenced code and
// front matter) and the table of contents built from them.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet::MarkdownEditing {

struct Heading {
    int level = 1;           // number of "#", 1 to 6
    QString text;            // without marker, surrounding blanks and closing "#"; markup kept
    qsizetype line = 0;      // as the block scan numbers lines
    qsizetype location = 0;  // UTF-16 offset of the line start (the first "#")

    friend bool operator==(const Heading&, const Heading&) = default;
};

// Every heading in document order. The hashes must be followed by a space (or end the line);
// a heading without text ("#", "## ") is none, and so are setext headings.
std::vector<Heading> headings(QStringView text);

// The heading text without "*", "_", "`" and "~", and with "[label](target)" links reduced to
// their labels.
QString plainHeading(QStringView text);

// A nested bullet list of links to every heading's anchor, indented two spaces per level below
// the document's highest level; "" when the text has no headings. Repeated anchors get "-1",
// "-2", ... counted per anchor.
QString tableOfContents(QStringView text);

}  // namespace scrivlet::MarkdownEditing

#pragma GCC visibility pop
