// GitHub-style pipe tables as values: the line tests the editor runs while highlighting,
// parsing table lines into a MarkdownTable, writing it back as aligned (or compact) pipe-table
// text, the grid edits of the table editor, sorting, and comma- or tab-separated text both ways.
//
// Cells are stored exactly as written between the pipes, trimmed of white space; backslash
// escapes stay as written ("\|" is two characters in a cell). Widths are display columns
// (DisplayWidth). Every function is pure apart from the changing members, which change only
// the table they are called on; nothing throws, and an index outside the table does nothing.
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet {

enum class TableAlignment { None, Left, Center, Right };

inline constexpr std::array<TableAlignment, 4> allTableAlignments{
    TableAlignment::None, TableAlignment::Left, TableAlignment::Center, TableAlignment::Right};

// "none", "left", "center" or "right".
QString rawValue(TableAlignment alignment);
// Exactly one of the four raw values, case-sensitive; nothing for any other text.
std::optional<TableAlignment> tableAlignment(QStringView rawValue);

using TableRow = std::vector<QString>;

struct MarkdownTable {
    // Invariant of a normalized table: the header, the alignments and every row have the same
    // number of entries, at least 1. Whoever assigns these fields directly restores it with
    // normalize() (or assigns through setAllRows) before formatting.
    TableRow header;
    std::vector<TableAlignment> alignments;
    std::vector<TableRow> rows;  // body rows, top to bottom
    QString indent;              // spaces and tabs before the first pipe of every line
    // Display columns the editor has for the table: a table wider than this when aligned is
    // written compactly.
    std::optional<qsizetype> layoutWidth;
    // A minimum display width per column index; a table that has them is always aligned.
    std::optional<std::vector<qsizetype>> minimumWidths;

    // One empty header cell.
    MarkdownTable() : MarkdownTable(TableRow{}) {}
    // Missing alignments are None. The result is normalized.
    explicit MarkdownTable(TableRow header, std::optional<std::vector<TableAlignment>> alignments = std::nullopt,
                           std::vector<TableRow> rows = {}, QString indent = {});

    qsizetype columnCount() const { return qsizetype(header.size()); }
    // The header followed by the body rows: the header is row 0, body row k is row k + 1.
    std::vector<TableRow> allRows() const;
    // The first row becomes the header (empty when there are no rows); normalizes.
    void setAllRows(std::vector<TableRow> all);
    // Width of one aligned line: indent + columns + "| ", " | " between cells and " |".
    qsizetype alignedWidth() const;
    bool isCompact() const;

    // Pads every short list with empty cells or None up to the widest of them; drops nothing.
    void normalize();

    // --- Line tests and parsing ---

    // Whether a pipe that no backslash escapes is on the line.
    static bool hasUnescapedPipe(QStringView line);
    // The trimmed cells of a row line; leading and trailing pipes are optional. Never empty.
    static TableRow splitRow(QStringView line);
    // The alignment of every cell when the line is a delimiter row (cells like ":--", "-:",
    // ":-:", "---"), else nothing.
    static std::optional<std::vector<TableAlignment>> delimiterAlignments(QStringView line);
    static bool isDelimiterRow(QStringView line) { return delimiterAlignments(line).has_value(); }
    // Whether the line can be a table row: an unescaped pipe, and no code fence. Cheap: the
    // editor runs it on every highlighted line.
    static bool looksLikeRow(QStringView line);
    // A header line, a delimiter line, then body rows; lines that look like no row are skipped.
    static std::optional<MarkdownTable> parse(const QList<QStringView>& lines);
    // The text's non-blank lines, parsed as above.
    static std::optional<MarkdownTable> parse(QStringView text);

    // --- Formatting ---

    // The display width of every column: its widest cell, at least 3 and at least its minimum.
    std::vector<qsizetype> columnWidths() const;
    // Aligned pipe-table text (compact when isCompact()), lines joined by "\n", no final break.
    QString formatted() const;

    // --- Grid edits (body-row and column indexes) ---

    // Header "Column 1", "Column 2", …; `rows` empty body rows; at least one column.
    static MarkdownTable empty(qsizetype rows, qsizetype columns);
    void insertRow(qsizetype at);     // at is clamped into 0...rows.size()
    void deleteRow(qsizetype at);     // a table may end with no body rows
    void insertColumn(qsizetype at);  // at is clamped into 0...columnCount()
    void deleteColumn(qsizetype at);  // never deletes the last column
    void moveRow(qsizetype from, qsizetype to);     // a swap
    void moveColumn(qsizetype from, qsizetype to);  // a swap, alignments included
    // Stable sort of the body rows by one column: numbers (commas ignored, strtod syntax) by
    // value, other cells by locale-aware, case-insensitive comparison with digits compared by
    // value. Empty cells come first, then numbers, then NaN, then texts; descending reverses it.
    void sort(qsizetype column, bool ascending);

    // --- Delimited text ---

    // The header and the body rows, "\|" unescaped; cells holding the separator, a double quote
    // or "\n" are quoted. Rows joined by "\n", no final break.
    QString csv(QChar separator) const;
    // Rows of fields with double-quote quoting; CR LF counts as "\n"; blank lines are dropped.
    static std::vector<TableRow> parseDelimited(QStringView text, QChar separator);
    // A tab or a comma when the text parses into at least two rows of one equal field count
    // (at least 2) with it; the tab is tried first.
    static std::optional<QChar> detectDelimiter(QStringView text);
    // The first row is the header; fields are trimmed, pipes escaped, line breaks made spaces.
    static std::optional<MarkdownTable> fromDelimited(QStringView text, QChar separator);

    // Layout hints take no part: two tables that differ only in them are equal.
    friend bool operator==(const MarkdownTable& a, const MarkdownTable& b)
    {
        return a.header == b.header && a.alignments == b.alignments && a.rows == b.rows && a.indent == b.indent;
    }
};

}  // namespace scrivlet

#pragma GCC visibility pop
