// The line index of one document: where every line starts, which lines are fenced code blocks
// (with the language word of each), which form display math across lines and which form the YAML
// front matter on top.
//
// Only U+000A ends a line; a U+000D before it belongs to the line but is ignored when the
// line's content is examined. Offsets are UTF-16 code units, line indexes are 0-based.
// A scanner describes exactly one text: after an edit, replaceLines takes in the lines it left,
// at the cost of those lines, and ends as a fresh scan of the edited text would.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet {

// A closed range of line indexes: first...last, both included.
struct LineSpan {
    qsizetype first = 0;
    qsizetype last = 0;

    constexpr bool contains(qsizetype line) const { return line >= first && line <= last; }
    friend constexpr bool operator==(const LineSpan&, const LineSpan&) = default;
};

// What a line can do to the blocks, read from its content alone. The blocks follow from the
// delimiter lines of a text and its line count, so an edit that leaves every edited line's
// delimiter as it was leaves the blocks where they were.
struct Delimiter {
    // A run of three or more ` or ~ after at most three spaces: its unit and length, whether the
    // rest holds a backtick (no ` fence opens then), whether it is only spaces and tabs (needed
    // to close), and its first word.
    char16_t fenceUnit = 0;
    qsizetype fenceRun = 0;
    bool fenceRestHasBacktick = false;
    bool fenceRestBlank = false;
    QString fenceLanguage;
    // "---" and spaces, which on line 0 opens a front matter; "---" or "..." first, which closes one.
    bool opensFrontMatter = false;
    bool closesFrontMatter = false;
    // "$$" first that does not also close on the line; "$$" last.
    bool opensMath = false;
    bool closesMath = false;

    // The line's content without its line feed (a CR before it is ignored); none for a line that
    // can do nothing.
    static std::optional<Delimiter> of(QStringView content);
    friend bool operator==(const Delimiter&, const Delimiter&) = default;
};

struct DelimiterLine {
    qsizetype line = 0;
    Delimiter delimiter;
    friend bool operator==(const DelimiterLine&, const DelimiterLine&) = default;
};

struct BlockScanner {
    // Offset of the first unit of every line, ascending; line k runs up to the next start and
    // includes its line feed. A scan has one more entry than the text has line feeds.
    std::vector<qsizetype> lineStarts;
    // Every fenced code block from its opening to its closing fence line (to the last line when
    // it never closes); ascending, non-overlapping.
    std::vector<LineSpan> codeBlocks;
    // The language word of each block, parallel to codeBlocks; empty when the fence has none.
    std::vector<QString> codeLanguages;
    // Every display-math block over more than one line: from a line opening with "$$" that does
    // not close on it to the first line ending in "$$"; ascending, non-overlapping. One left
    // open, or cut by a code block, is none.
    std::vector<LineSpan> mathBlocks;
    // 0...c where c is the closing delimiter line of a front matter opened on line 0.
    std::optional<LineSpan> frontMatter;
    // Every line that has a delimiter, ascending: what the blocks are made from.
    std::vector<DelimiterLine> delimiterLines;

    // One linear pass over the text; no regular expressions.
    static BlockScanner scan(QStringView text);

    // The last line whose start is at or before the offset: negative offsets give 0, offsets
    // past the end the last line, the offset of a line feed the line it ends.
    qsizetype line(qsizetype offset) const;
    // Index into codeBlocks of the block holding the line.
    std::optional<qsizetype> codeBlockIndex(qsizetype line) const;
    bool isInCodeOrFrontMatter(qsizetype line) const;
    // Index into mathBlocks of the block holding the line.
    std::optional<qsizetype> mathBlockIndex(qsizetype line) const;

    // Shifts the starts of every line after the one holding `at` by `delta`. Only correct for an
    // edit that adds or removes no line feed and changes no line's delimiter.
    void applyInLineEdit(qsizetype at, qsizetype delta);
    // Takes in an edit that replaced lines first...lastBefore (as they were) by `lines`, the
    // content of the lines it left there, without their line feeds. Costs what those lines do plus
    // shifting the later starts; the blocks are made again from the delimiter lines only when the
    // edited lines' delimiters changed, or lines came or went where an edited line held or holds one.
    void replaceLines(qsizetype first, qsizetype lastBefore, const std::vector<QStringView>& lines);

    friend bool operator==(const BlockScanner&, const BlockScanner&) = default;
};

}  // namespace scrivlet

#pragma GCC visibility pop
