// The line index of one document: where every line starts, which lines are fenced code blocks
// (with the language word of each), which form display math across lines and which form the YAML
// front matter on top.
//
// Only U+000A ends a line; a U+000D before it belongs to the line but is ignored when the
// line's content is examined. Offsets are UTF-16 code units, line indexes are 0-based.
// A scanner describes exactly one text: after an edit inside one line shift it with
// applyInLineEdit, after one among plain lines splice it with applyLineEdit, after any other edit
// scan again.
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
    // edit that adds or removes no line feed and touches no fence, "$$" or front-matter delimiter.
    void applyInLineEdit(qsizetype at, qsizetype delta);
    // Takes in an edit that replaced `removed` at `at` by `inserted`, line feeds allowed, where
    // `editedLines` are the lines the edit left, from the start of the line holding `at` to the end
    // of the line holding the insertion's end. Costs what the edit's lines do, plus shifting the
    // later starts. Returns false and changes nothing when the edit may make or unmake a fence, a
    // "$$" or a front-matter delimiter: scan again then.
    bool applyLineEdit(qsizetype at, QStringView removed, QStringView inserted, QStringView editedLines);

    friend bool operator==(const BlockScanner&, const BlockScanner&) = default;
};

}  // namespace scrivlet

#pragma GCC visibility pop
