// How a normalized MarkdownTable is laid out as text: the widths its columns get and where
// each formatted line starts, so cell ranges can be found without formatting twice.
#pragma once

#include <scrivlet/markdown_table.h>
#include <scrivlet/range.h>

#include <vector>

namespace scrivlet::tables {

bool isNormalized(const MarkdownTable& table);

// The display width of every cell of allRows(), row-major.
std::vector<qsizetype> measureCells(const MarkdownTable& table);
// Widest cell per column, at least 3 and at least the column's minimum width.
std::vector<qsizetype> naturalWidths(const MarkdownTable& table, const std::vector<qsizetype>& cellWidths);

struct TableText {
    QString text;
    std::vector<qsizetype> widths;      // every column's width as written: all 0 in compact form
    std::vector<qsizetype> lineStarts;  // line 0 is the header, line 1 the delimiter row
    std::vector<qsizetype> cellWidths;  // as measureCells
};

// `table` must be normalized.
TableText layOut(const MarkdownTable& table);

// The range of the text of cell (row of allRows(), column) in `text`, which layOut made of
// `table`; an empty cell gives the caret where its padding starts. Row and column are clamped.
Range cellRange(const MarkdownTable& table, const TableText& text, qsizetype row, qsizetype column);

}  // namespace scrivlet::tables
