/*
 * Finds the Markdown table that surrounds a caret and describes it as a TableLocation: the parsed
 * table, the characters it covers, and where in it the caret stands. The text overload of locate
 * turns a caret into a line and a column, gives up inside a code fence and passes on to the line
 * overload, which finds the table's extent, parses it and asks cellAt for the cell. The remaining
 * methods return changed copies and leave the location they are called on as it was.
 */
#include <scrivlet/table_editor.h>

#include "tables/table_lines.h"
#include "text/unicode_text.h"

#include <algorithm>
#include <vector>

namespace scrivlet {

TableLocation TableLocation::withLayoutWidth(std::optional<qsizetype> width) const
{
    TableLocation copy = *this;
    copy.table.layoutWidth = width;
    return copy;
}

TableLocation TableLocation::withMinimumWidths(std::optional<std::vector<qsizetype>> widths) const
{
    TableLocation copy = *this;
    copy.table.minimumWidths = std::move(widths);
    return copy;
}

// The range's length and the caret's row, column and offset are relative to the table, so they
// stay valid when the table moves as a whole; negative arguments move it towards the start.
TableLocation TableLocation::shifted(qsizetype lines, qsizetype characters) const
{
    TableLocation copy = *this;
    copy.range.location += characters;
    copy.headerLine += lines;
    copy.lastLine += lines;
    return copy;
}

namespace TableEditor {

// Returns the cell's index and where its text begins. In "| a | b |" with column 6 the pipes are
// at 0, 4 and 8, two of them before the caret; less the leading one that is cell 1, whose text
// starts at 6.
std::pair<qsizetype, qsizetype> cellAt(QStringView line, qsizetype column, qsizetype columnCount)
{
    std::vector<qsizetype> pipes;
    tables::forEachUnescapedPipe(line, [&](qsizetype pipe) {
        pipes.push_back(pipe);
        return true;
    });
    const qsizetype leading = text::trimmed(line).startsWith(u'|') ? 1 : 0;
    // Counts pipes strictly before the caret, so a caret directly in front of a pipe still belongs
    // to the cell which that pipe closes.
    const auto before = qsizetype(std::lower_bound(pipes.begin(), pipes.end(), column) - pipes.begin());
    // A caret before the leading pipe would give -1 and one after the closing pipe an index past
    // the last column; both go to the nearest cell.
    const qsizetype cell = std::clamp<qsizetype>(before - leading, 0, std::max<qsizetype>(columnCount - 1, 0));

    const qsizetype k = cell + leading;
    qsizetype start = 0;
    if (k > 0) start = k > qsizetype(pipes.size()) ? line.size() : pipes[k - 1] + 1;
    while (start < line.size() && (line[start] == u' ' || line[start] == u'\t')) ++start;
    return {cell, start};
}

std::optional<TableLocation> locate(const QList<QStringView>& lines, qsizetype caretLine, qsizetype column)
{
    if (caretLine < 0 || caretLine >= lines.size() || !MarkdownTable::looksLikeRow(lines[caretLine]))
        return std::nullopt;
    qsizetype start = caretLine;
    while (start > 0 && MarkdownTable::looksLikeRow(lines[start - 1])) --start;
    qsizetype end = caretLine;
    while (end + 1 < lines.size() && MarkdownTable::looksLikeRow(lines[end + 1])) ++end;

    // The delimiter nearest above the caret, or on the line just below it.
    qsizetype delimiter = -1;
    std::optional<std::vector<TableAlignment>> alignments;
    // Stops at start + 1 because the header must be the row above the delimiter. Starting one line
    // below the caret lets a caret in the header find its table.
    for (qsizetype w = std::min(caretLine + 1, end); w >= start + 1; --w) {
        alignments = MarkdownTable::delimiterAlignments(lines[w]);
        if (alignments) {
            delimiter = w;
            break;
        }
    }
    if (delimiter < 0) return std::nullopt;
    const qsizetype headerLine = delimiter - 1;

    std::vector<TableRow> body;
    body.reserve(size_t(end - delimiter));
    for (qsizetype i = delimiter + 1; i <= end; ++i) body.push_back(MarkdownTable::splitRow(lines[i]));
    MarkdownTable table(MarkdownTable::splitRow(lines[headerLine]), std::move(alignments), std::move(body),
                        tables::indentOf(lines[headerLine]));

    // Reads the column count before the table is moved into the location below.
    const auto [cell, textStart] = cellAt(lines[caretLine], column, table.columnCount());

    TableLocation location;
    location.table = std::move(table);
    // The added 1 is the newline that splitting removed. The length counts just the newlines
    // between the table's lines, not one after the last: three lines of 5 give 15 + 2 = 17.
    for (qsizetype i = 0; i < headerLine; ++i) location.range.location += lines[i].size() + 1;
    for (qsizetype i = headerLine; i <= end; ++i) location.range.length += lines[i].size();
    location.range.length += end - headerLine;
    // Header and delimiter both report row 0, told apart by onDelimiter; the first body line is
    // row 1.
    location.row = caretLine > delimiter ? caretLine - delimiter : 0;
    location.column = cell;
    location.offset = std::max<qsizetype>(column - textStart, 0);
    location.onDelimiter = caretLine == delimiter;
    location.headerLine = headerLine;
    location.lastLine = end;
    return location;
}

std::optional<TableLocation> locate(QStringView text, qsizetype caret)
{
    const QList<QStringView> lines = text.split(u'\n');
    // Stays on the last line when the caret lies beyond the text; lineStart then stops at that
    // line's start as well, so the difference passed on is still a column in it.
    qsizetype caretLine = lines.size() - 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lineStart + lines[i].size() >= caret) {
            caretLine = i;
            break;
        }
        if (i + 1 < lines.size()) lineStart += lines[i].size() + 1;
    }
    // An odd number of fence lines above the caret means that a code block is still open there.
    const auto fences = std::count_if(lines.begin(), lines.begin() + caretLine, tables::isFenceLine);
    if (fences % 2 == 1) return std::nullopt;
    return locate(lines, caretLine, caret - lineStart);
}

}  // namespace TableEditor
}  // namespace scrivlet
