// Pieces shared by the MarkdownEditing commands: the Markdown prefix patterns, prefix
// recognition, the line block of a selection and the ordered-list renumbering walk.
#pragma once

#include <scrivlet/markdown_editing.h>

#include "text/unicode_regex.h"

#include <QList>

namespace scrivlet::MarkdownEditing {

// "^(\s*)([-*+]|\d+[.)])(\s+)(\[[ xX]\]\s+)?": groups indent, marker, spacing, task box.
const Regex& listRegex();
inline constexpr size_t indentGroup = 1, markerGroup = 2, spacingGroup = 3, taskBoxGroup = 4;
// "^(\s*)>\s?": group 1 is the indent.
const Regex& quoteRegex();
// "^(#{1,6})\s+"
const Regex& headingRegex();

// The number of an ordered marker such as "12." or "3)"; nothing for a bullet, a number in
// other than ASCII digits or one beyond the 64-bit range.
std::optional<qint64> markerNumber(QStringView marker);

struct StrippedLine {
    QStringView indent;
    QStringView body;
};
// Splits off a list marker (with its task box) or a quote marker, else the leading blanks.
StrippedLine stripPrefix(QStringView line);
// Whether the line, trimmed, already carries the style.
bool matchesStyle(QStringView line, LineStyle style);

// The whole lines a selection covers (lineRange) and their texts split at every "\n".
struct LineBlock {
    Range range;
    QList<QStringView> lines;
};
LineBlock lineBlock(QStringView text, Range selection);
// Selection after a line block was replaced by `newLength` units: the whole new block, or for
// a caret in a one-line block the caret at the same distance from the line's end.
Range selectionAfterBlockEdit(Range selection, const LineBlock& block, qsizetype newLength);

// Renumbers the ordered siblings (same indent) that follow the line ended at `after`, from
// `first` on, carrying nested lines along; stops at a blank line, a bullet or a shallower line.
// Appends to `out` the text that replaces `text` from `after` (its "\n" included) up to where
// the walk stopped and returns that length; returns 0 and leaves `out` alone when no number
// changes.
qsizetype renumberFollowing(QStringView text, qsizetype after, QStringView indent, qint64 first, QString& out);

}  // namespace scrivlet::MarkdownEditing
