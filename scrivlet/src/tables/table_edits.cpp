/*
 * Builds blank tables and edits rows and columns in place. Row indices here count body rows from
 * 0, so the header cannot be inserted before, deleted or moved. Inserts clamp their position,
 * while deletes and moves ignore an index out of range. Column edits change header, alignments and
 * all rows together, which keeps them equally wide.
 */
#include <scrivlet/markdown_table.h>

#include <algorithm>
#include <utility>

namespace scrivlet {
namespace {

bool isIndex(qsizetype index, size_t count) { return index >= 0 && size_t(index) < count; }

}  // namespace

// The column edits pad a table whose fields were assigned unevenly before they index it, so a
// short row never shifts cells into the wrong column.

MarkdownTable MarkdownTable::empty(qsizetype rows, qsizetype columns)
{
    TableRow header;
    // At least one column is made: empty(0, 0) gives the header "Column 1" and no body rows.
    for (qsizetype c = 1; c <= std::max<qsizetype>(columns, 1); ++c) header.push_back(u"Column "_qs + QString::number(c));
    std::vector<TableRow> body(size_t(std::max<qsizetype>(rows, 0)), TableRow(header.size()));
    return MarkdownTable(std::move(header), std::nullopt, std::move(body));
}

void MarkdownTable::insertRow(qsizetype at)
{
    normalize();
    // A position equal to the row count is valid and appends.
    at = std::clamp<qsizetype>(at, 0, qsizetype(rows.size()));
    rows.insert(rows.begin() + at, TableRow(header.size()));
}

void MarkdownTable::deleteRow(qsizetype at)
{
    if (isIndex(at, rows.size())) rows.erase(rows.begin() + at);
}

void MarkdownTable::insertColumn(qsizetype at)
{
    normalize();
    at = std::clamp<qsizetype>(at, 0, columnCount());
    header.insert(header.begin() + at, QString());
    alignments.insert(alignments.begin() + at, TableAlignment::None);
    for (TableRow& row : rows) row.insert(row.begin() + at, QString());
}

void MarkdownTable::deleteColumn(qsizetype at)
{
    normalize();
    // The last column cannot be deleted, as normalize would bring a blank one back.
    if (columnCount() <= 1 || !isIndex(at, header.size())) return;
    header.erase(header.begin() + at);
    alignments.erase(alignments.begin() + at);
    for (TableRow& row : rows) row.erase(row.begin() + at);
}

void MarkdownTable::moveRow(qsizetype from, qsizetype to)
{
    // The two rows trade places and those between stay: moving 0 to 2 in a, b, c gives c, b, a.
    if (isIndex(from, rows.size()) && isIndex(to, rows.size())) std::swap(rows[from], rows[to]);
}

void MarkdownTable::moveColumn(qsizetype from, qsizetype to)
{
    normalize();
    // After normalize the header's size bounds every row, so this one test covers all the swaps.
    if (!isIndex(from, header.size()) || !isIndex(to, header.size())) return;
    std::swap(header[from], header[to]);
    std::swap(alignments[from], alignments[to]);
    for (TableRow& row : rows) std::swap(row[from], row[to]);
}

}  // namespace scrivlet
