// How a document's file spells what its editor shows as plain lines: a
// byte-order mark, and line breaks other than a line feed (CR LF, a lone CR,
// U+2029, and U+FDD0 and U+FDD1, which the QTextDocument turns into block
// breaks too). Kept aside when the file is read and put back when it is
// written, so a save changes only what the user changed: a file that was only
// looked at is written as it was read, and an edited one keeps the breaks of
// the lines nobody touched.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace agendo::ui {

enum class LineBreak : std::uint8_t { lineFeed, crLineFeed, carriageReturn, paragraphSeparator, frameStart, frameEnd };

struct FileForm {
    bool byteOrderMark = false;
    // What new lines end with: the file's most frequent of LF, CR LF and CR (LF
    // without any, and on a tie in that order).
    LineBreak lineBreak = LineBreak::lineFeed;
    // Each line's break in order, one fewer than the lines; empty when every
    // one is `lineBreak`, which is how almost every file is kept.
    std::vector<LineBreak> breaks;

    // The text is the file's bytes as they stand.
    bool plain() const { return !byteOrderMark && lineBreak == LineBreak::lineFeed && breaks.empty(); }
    bool operator==(const FileForm&) const = default;
};

struct FormedText {
    QString text;
    FileForm form;
};

// `fileText` without its mark and with every break a line feed, and how the
// file spelled them. A text without either is shared, not copied.
FormedText plainText(const QString& fileText);

// `text` spelled as the file `saved` (plain, of form `savedForm`) would be:
// a line of `text` that is a line of `saved` keeps that line's break, and so
// does a line edited in place (between two kept lines, the changed lines of
// both are paired in order); a line beyond those that were there ends with the
// file's own break; a lone CR before an empty line ending with a line feed
// becomes CR LF, so that the file reads back with every line; the mark stays.
// Gives the file's text and its new form, whose own break is the old one's.
FormedText fileText(const QString& text, const QString& saved, const FileForm& savedForm);

}  // namespace agendo::ui
