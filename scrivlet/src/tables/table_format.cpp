/*
 * Computes column widths and writes a table as aligned or compact text. Cells are measured once,
 * the widest in a column sets its width, and if the aligned table would exceed the layout width,
 * all widths drop to 0, which removes the padding. cellRange repeats the arithmetic of layOut to
 * find a cell without scanning the text, so a change to separators, indent or padding must be made
 * in both. The member functions at the end normalize a copy first where needed.
 */
#include <scrivlet/display_width.h>
#include <scrivlet/markdown_table.h>

#include "tables/table_layout.h"

#include <algorithm>
#include <numeric>

namespace scrivlet {
namespace tables {
namespace {

// Three columns leave room for one dash between two colons, as in ":-:".
constexpr qsizetype narrowestColumn = 3;

// Spaces before and after a cell's text in a column `gap` columns wider than the text.
struct Padding {
    qsizetype before = 0;
    qsizetype after = 0;
};

Padding padding(qsizetype gap, TableAlignment alignment)
{
    // Compact columns have width 0, so the gap comes in negative and counts as no padding.
    gap = std::max<qsizetype>(gap, 0);
    switch (alignment) {
    // An odd space goes after the text: a gap of 5 gives 2 before and 3 after.
    case TableAlignment::Center: return {gap / 2, gap - gap / 2};
    case TableAlignment::Right: return {gap, 0};
    case TableAlignment::Left:
    case TableAlignment::None: break;
    }
    return {0, gap};
}

void appendSpaces(QString& text, qsizetype count)
{
    if (count > 0) text.resize(text.size() + count, u' ');
}

void appendDelimiterCell(QString& line, qsizetype width, TableAlignment alignment)
{
    width = std::max(width, narrowestColumn);
    const bool colonBefore = alignment == TableAlignment::Left || alignment == TableAlignment::Center;
    const bool colonAfter = alignment == TableAlignment::Right || alignment == TableAlignment::Center;
    if (colonBefore) line += u':';
    // Each colon takes the place of one dash, so the total stays at width: a centered column of 5
    // gives ":---:".
    line.resize(line.size() + width - colonBefore - colonAfter, u'-');
    if (colonAfter) line += u':';
}

qsizetype alignedWidth(const MarkdownTable& table, const std::vector<qsizetype>& widths)
{
    // The pipes and their spaces take 3 per column plus 1: for two columns, "| ", " | " and " |"
    // make 7.
    return DisplayWidth::of(table.indent) + std::accumulate(widths.begin(), widths.end(), qsizetype(0)) +
           3 * qsizetype(widths.size()) + 1;
}

bool isCompact(const MarkdownTable& table, const std::vector<qsizetype>& widths)
{
    // A table exactly as wide as the limit stays aligned. Minimum widths rule out the compact
    // form.
    return !table.minimumWidths && table.layoutWidth && *table.layoutWidth < alignedWidth(table, widths);
}

// Copies just when the table is uneven. The result may refer to `copy`, so the caller must keep
// that alive as long as it uses the reference.
const MarkdownTable& normalizedForm(const MarkdownTable& table, std::optional<MarkdownTable>& copy)
{
    if (isNormalized(table)) return table;
    copy = table;
    copy->normalize();
    return *copy;
}

}  // namespace

bool isNormalized(const MarkdownTable& table)
{
    const size_t n = table.header.size();
    return n >= 1 && table.alignments.size() == n &&
           std::all_of(table.rows.begin(), table.rows.end(), [n](const TableRow& row) { return row.size() == n; });
}

std::vector<qsizetype> measureCells(const MarkdownTable& table)
{
    std::vector<qsizetype> widths;
    widths.reserve((table.rows.size() + 1) * table.header.size());
    // The header comes first, so cell (row, c) sits at row * n + c. This holds only when every row
    // has n cells.
    for (const QString& cell : table.header) widths.push_back(DisplayWidth::of(cell));
    for (const TableRow& row : table.rows)
        for (const QString& cell : row) widths.push_back(DisplayWidth::of(cell));
    return widths;
}

std::vector<qsizetype> naturalWidths(const MarkdownTable& table, const std::vector<qsizetype>& cellWidths)
{
    const size_t n = table.header.size();
    std::vector<qsizetype> widths(n, narrowestColumn);
    // The remainder finds the column: with three columns, cell 7 belongs to column 1.
    for (size_t i = 0; i < cellWidths.size(); ++i) widths[i % n] = std::max(widths[i % n], cellWidths[i]);
    if (table.minimumWidths) {
        const std::vector<qsizetype>& minimum = *table.minimumWidths;
        // The minimum list may be shorter or longer than the columns; surplus entries are ignored.
        for (size_t i = 0; i < std::min(n, minimum.size()); ++i) widths[i] = std::max(widths[i], minimum[i]);
    }
    return widths;
}

TableText layOut(const MarkdownTable& table)
{
    TableText out;
    out.cellWidths = measureCells(table);
    out.widths = naturalWidths(table, out.cellWidths);
    if (isCompact(table, out.widths)) std::fill(out.widths.begin(), out.widths.end(), 0);

    const size_t n = table.header.size();
    // This is an estimate for reserve: it adds up display widths, while the string counts UTF-16
    // units.
    qsizetype lineLength = table.indent.size() + 3 * qsizetype(n) + 1;
    for (qsizetype w : out.widths) lineLength += std::max(w, narrowestColumn);
    out.text.reserve((qsizetype(table.rows.size()) + 2) * (lineLength + 1));
    out.lineStarts.reserve(table.rows.size() + 2);

    auto startLine = [&] {
        // The newline goes before every line but the first, so the text does not end in one.
        if (!out.lineStarts.empty()) out.text += u'\n';
        // The start is recorded ahead of the indent, which cellRange adds itself.
        out.lineStarts.push_back(out.text.size());
        out.text += table.indent;
        out.text += u"| ";
    };
    auto appendRow = [&](const TableRow& row, size_t rowIndex) {
        startLine();
        for (size_t c = 0; c < n; ++c) {
            if (c > 0) out.text += u" | ";
            const Padding pad = padding(out.widths[c] - out.cellWidths[rowIndex * n + c], table.alignments[c]);
            appendSpaces(out.text, pad.before);
            out.text += row[c];
            appendSpaces(out.text, pad.after);
        }
        out.text += u" |";
    };

    // Header, delimiter row and body must be written in this order, because cellRange finds a line
    // by its number.
    appendRow(table.header, 0);
    startLine();
    for (size_t c = 0; c < n; ++c) {
        if (c > 0) out.text += u" | ";
        appendDelimiterCell(out.text, out.widths[c], table.alignments[c]);
    }
    out.text += u" |";
    for (size_t r = 0; r < table.rows.size(); ++r) appendRow(table.rows[r], r + 1);
    return out;
}

Range cellRange(const MarkdownTable& table, const TableText& text, qsizetype row, qsizetype column)
{
    const qsizetype n = table.columnCount();
    column = std::clamp<qsizetype>(column, 0, n - 1);
    row = std::clamp<qsizetype>(row, 0, qsizetype(table.rows.size()));
    const TableRow& cells = row == 0 ? table.header : table.rows[row - 1];
    const qsizetype line = row == 0 ? 0 : row + 1;

    qsizetype start = text.lineStarts[line] + table.indent.size() + 2;
    for (qsizetype c = 0; c < column; ++c)
        start += cells[c].size() + std::max<qsizetype>(text.widths[c] - text.cellWidths[row * n + c], 0) + 3;
    const QString& cell = cells[column];
    if (cell.isEmpty()) return {start, 0};
    const Padding pad = padding(text.widths[column] - text.cellWidths[row * n + column], table.alignments[column]);
    return {start + pad.before, cell.size()};
}

}  // namespace tables

std::vector<qsizetype> MarkdownTable::columnWidths() const
{
    std::optional<MarkdownTable> copy;
    const MarkdownTable& table = tables::normalizedForm(*this, copy);
    // These are the aligned widths, even for a table that formatted writes in compact form.
    return tables::naturalWidths(table, tables::measureCells(table));
}

qsizetype MarkdownTable::alignedWidth() const { return tables::alignedWidth(*this, columnWidths()); }

bool MarkdownTable::isCompact() const { return tables::isCompact(*this, columnWidths()); }

QString MarkdownTable::formatted() const
{
    std::optional<MarkdownTable> copy;
    return tables::layOut(tables::normalizedForm(*this, copy)).text;
}

}  // namespace scrivlet
