/*
 * Carries out table commands as a replacement of the whole table's text plus a new selection. A
 * command goes through locate, then change, which edits a flat list of rows with the header at
 * index 0, then layOut, and last placement, which turns the target cell into a caret or selection.
 * The delimiter row has no entry in that list, so a caret on it is handled through onDelimiter.
 * Targets are indices after the change, which is why the cell range is computed from the new
 * layout.
 */
#include <scrivlet/table_editor.h>

#include "tables/table_layout.h"
#include "text/unicode_text.h"

#include <algorithm>
#include <iterator>

namespace scrivlet {

QString TableCommand::title() const
{
    switch (kind) {
    case Kind::Align:
        switch (alignment) {
        case TableAlignment::Left: return QStringLiteral("Align Column Left");
        case TableAlignment::Center: return QStringLiteral("Align Column Center");
        case TableAlignment::Right: return QStringLiteral("Align Column Right");
        case TableAlignment::None: break;
        }
        return QStringLiteral("Remove Column Alignment");
    case Kind::InsertRowAbove: return QStringLiteral("Insert Row Above");
    case Kind::InsertRowBelow: return QStringLiteral("Insert Row Below");
    case Kind::InsertColumnLeft: return QStringLiteral("Insert Column Left");
    case Kind::InsertColumnRight: return QStringLiteral("Insert Column Right");
    case Kind::DeleteRow: return QStringLiteral("Delete Row");
    case Kind::DeleteColumn: return QStringLiteral("Delete Column");
    case Kind::MoveRowUp: return QStringLiteral("Move Row Up");
    case Kind::MoveRowDown: return QStringLiteral("Move Row Down");
    case Kind::MoveColumnLeft: return QStringLiteral("Move Column Left");
    case Kind::MoveColumnRight: return QStringLiteral("Move Column Right");
    case Kind::Format: return QStringLiteral("Format Table");
    case Kind::NextCell: return QStringLiteral("Next Cell");
    case Kind::PreviousCell: return QStringLiteral("Previous Cell");
    }
    return {};
}

// "Insert Row Above" becomes "Insert row above". The title must not be empty, as first(1) and
// sliced(1) need a character, so a new kind needs its own title.
QString TableCommand::sentenceTitle() const
{
    const QString full = title();
    return full.first(1) + text::lowercased(QStringView(full).sliced(1));
}

namespace TableEditor {
namespace {

using Rows = std::vector<TableRow>;

// The alignment travels with its column. Both indices must lie inside every row, which apply
// ensures by normalizing first.
void swapColumns(Rows& all, std::vector<TableAlignment>& alignments, qsizetype a, qsizetype b)
{
    for (TableRow& row : all) std::swap(row[a], row[b]);
    std::swap(alignments[a], alignments[b]);
}

// Where a command leaves the caret: the cell, the offset to keep inside its text, and whether
// the cell's text is selected instead.
struct Target {
    qsizetype row;
    qsizetype column;
    // Commands that stay with the same cell text pass the old offset on; the others leave 0, the
    // start of the cell.
    qsizetype offset = 0;
    bool select = false;
};

// Changes the rows and alignments as the command says and names its target; nothing when the
// command does not apply. `row` and `column` lie inside `all`.
std::optional<Target> change(TableCommand command, Rows& all, std::vector<TableAlignment>& alignments, qsizetype r,
                             qsizetype c, const TableLocation& at)
{
    using Kind = TableCommand::Kind;
    // Both sizes are taken before the change, and the cases below rely on that.
    const auto n = qsizetype(alignments.size());
    const auto count = qsizetype(all.size());
    switch (command.kind) {
    case Kind::Align:
        alignments[c] = command.alignment;
        return Target{r, c, at.offset};
    case Kind::InsertRowAbove:
    case Kind::InsertRowBelow: {
        // From the delimiter row, both commands insert directly below the header. Inserting above
        // row 0 makes the blank row the header and the old header the first body row.
        const qsizetype index = at.onDelimiter ? 1 : command.kind == Kind::InsertRowAbove ? r : r + 1;
        all.insert(all.begin() + index, TableRow(size_t(n)));
        return Target{index, c};
    }
    case Kind::InsertColumnLeft:
    case Kind::InsertColumnRight: {
        const qsizetype index = command.kind == Kind::InsertColumnLeft ? c : c + 1;
        for (TableRow& row : all) row.insert(row.begin() + index, QString());
        alignments.insert(alignments.begin() + index, TableAlignment::None);
        return Target{r, index};
    }
    case Kind::DeleteRow:
        // The last remaining row stays. Deleting row 0 of a longer table turns the next row into
        // the header.
        if (at.onDelimiter || count < 2) return std::nullopt;
        all.erase(all.begin() + r);
        // count - 2 is the last index after the deletion: with three rows, deleting row 2 moves
        // the caret to row 1.
        return Target{std::min(r, count - 2), c};
    case Kind::DeleteColumn:
        // A table keeps at least one column.
        if (n < 2) return std::nullopt;
        for (TableRow& row : all) row.erase(row.begin() + c);
        alignments.erase(alignments.begin() + c);
        return Target{r, std::min(c, n - 2)};
    case Kind::MoveRowUp:
        // The header takes part in row moves: moving row 1 up swaps it with the header.
        if (at.onDelimiter || r <= 0) return std::nullopt;
        std::swap(all[r], all[r - 1]);
        return Target{r - 1, c, at.offset};
    case Kind::MoveRowDown:
        if (at.onDelimiter || r + 1 >= count) return std::nullopt;
        std::swap(all[r], all[r + 1]);
        return Target{r + 1, c, at.offset};
    case Kind::MoveColumnLeft:
        if (c - 1 < 0) return std::nullopt;
        swapColumns(all, alignments, c, c - 1);
        return Target{r, c - 1, at.offset};
    case Kind::MoveColumnRight:
        if (c + 1 >= n) return std::nullopt;
        swapColumns(all, alignments, c, c + 1);
        return Target{r, c + 1, at.offset};
    // Nothing changes here; laying the table out again does the formatting.
    case Kind::Format:
        return Target{r, c, at.offset};
    case Kind::NextCell: {
        // After the last column the caret wraps to the first cell of the next row. With three
        // columns and four rows, cell (3, 2) leads to (4, 0).
        Target target = at.onDelimiter ? Target{1, 0} : c + 1 < n ? Target{r, c + 1} : Target{r + 1, 0};
        // Stepping past the end adds a blank row, also when a table with just a header is left
        // from its delimiter row.
        if (target.row >= count) all.push_back(TableRow(size_t(n)));
        target.select = true;
        return target;
    }
    case Kind::PreviousCell: {
        // The step back wraps to the last column of the row above; from the first cell the target
        // is that cell itself.
        Target target = at.onDelimiter ? Target{0, n - 1}
                        : c > 0        ? Target{r, c - 1}
                        : r > 0        ? Target{r - 1, n - 1}
                                       : Target{0, 0};
        target.select = true;
        return target;
    }
    }
    return std::nullopt;
}

// An empty cell cannot be selected, so it gets a caret. The offset is cut to the cell's length: a
// cell at 10 of length 3 with offset 5 puts the caret at 13.
Range placement(Range cell, qsizetype offset, bool select)
{
    if (select && cell.length > 0) return cell;
    return {cell.location + std::min(cell.length, offset), 0};
}

}  // namespace

Range cellRange(const MarkdownTable& table, qsizetype row, qsizetype column)
{
    // The layout needs equal row widths, so a copy is normalized and the caller's table stays as
    // it is.
    MarkdownTable normalized = table;
    normalized.normalize();
    return tables::cellRange(normalized, tables::layOut(normalized), row, column);
}

std::pair<QString, Range> render(const MarkdownTable& table, qsizetype row, qsizetype column, qsizetype offset,
                                 bool select)
{
    MarkdownTable normalized = table;
    normalized.normalize();
    tables::TableText laidOut = tables::layOut(normalized);
    const Range cell = tables::cellRange(normalized, laidOut, row, column);
    // The range counts from the start of the returned text, while apply shifts its range into the
    // document.
    return {std::move(laidOut.text), placement(cell, offset, select)};
}

std::optional<TextEdit> apply(TableCommand command, const TableLocation& location)
{
    MarkdownTable table = location.table;
    // change indexes every row by column, so the rows must be padded before it runs.
    table.normalize();
    // The rows move out of the copy and back in: a 2,000-row table is not copied twice per Tab.
    Rows all;
    // Room for the header and the one row a command may add, so that row causes no reallocation.
    all.reserve(table.rows.size() + 2);
    all.push_back(std::move(table.header));
    std::move(table.rows.begin(), table.rows.end(), std::back_inserter(all));
    table.rows.clear();
    // A location that locate did not make may point outside its table: clamp it inside.
    const qsizetype r = std::clamp<qsizetype>(location.row, 0, qsizetype(all.size()) - 1);
    // Normalizing left at least one row and one column, so neither upper bound falls below 0.
    const qsizetype c = std::clamp<qsizetype>(location.column, 0, qsizetype(table.alignments.size()) - 1);

    const std::optional<Target> target = change(command, all, table.alignments, r, c, location);
    if (!target) return std::nullopt;
    table.setAllRows(std::move(all));

    tables::TableText laidOut = tables::layOut(table);
    const Range cell = tables::cellRange(table, laidOut, target->row, target->column);
    const Range selection = placement(cell, target->offset, target->select);
    // Cell positions count from the table's start: in a table at 100, a cell at 12 is selected at
    // 112.
    return TextEdit{location.range, std::move(laidOut.text),
                    {location.range.location + selection.location, selection.length}};
}

std::optional<TextEdit> apply(TableCommand command, QStringView text, Range selection)
{
    // The start of the selection alone picks the cell.
    const std::optional<TableLocation> location = locate(text, selection.location);
    if (!location) return std::nullopt;
    return apply(command, *location);
}

std::optional<MarkdownTable> convert(QStringView text)
{
    QStringList kept;
    for (QStringView line : text.tokenize(u'\n'))
        if (!text::isBlank(line)) kept.push_back(line.toString());
    if (kept.isEmpty()) return std::nullopt;
    // One tab anywhere makes tab the separator. Unlike detectDelimiter, this does not compare row
    // widths, so lines without a separator become a one-column table.
    const QChar separator = text.contains(u'\t') ? u'\t' : u',';
    return MarkdownTable::fromDelimited(kept.join(u'\n'), separator);
}

}  // namespace TableEditor
}  // namespace scrivlet
