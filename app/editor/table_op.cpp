/*
 * Keeps the fixed data of the table operations in one compile-time array and answers lookups from
 * it. The array follows the order of the enumeration, which a static assertion checks, so an
 * operation's number is its index. Lookup by raw value searches the array instead, and the menu
 * grouping is a separate list.
 */
#include "editor/table_op.h"

namespace agendo::ui::TableOps {

namespace {

using Kind = scrivlet::TableCommand::Kind;
using scrivlet::TableAlignment;
using scrivlet::TableCommand;

// Either `command` is set and `title` is null, or the other way round; title() relies on one of
// them being there.
struct Entry {
    TableOp op;
    const char* raw;
    std::optional<TableCommand> command;
    const char* title;  // only for the operations without a command
};

constexpr std::array<Entry, tableOpCount> entries{{
    {TableOp::rowAbove, "rowAbove", Kind::InsertRowAbove, nullptr},
    {TableOp::rowBelow, "rowBelow", Kind::InsertRowBelow, nullptr},
    {TableOp::colLeft, "colLeft", Kind::InsertColumnLeft, nullptr},
    {TableOp::colRight, "colRight", Kind::InsertColumnRight, nullptr},
    {TableOp::deleteRow, "deleteRow", Kind::DeleteRow, nullptr},
    {TableOp::deleteColumn, "deleteColumn", Kind::DeleteColumn, nullptr},
    {TableOp::deleteTable, "deleteTable", std::nullopt, "Delete Table"},
    {TableOp::moveRowUp, "moveRowUp", Kind::MoveRowUp, nullptr},
    {TableOp::moveRowDown, "moveRowDown", Kind::MoveRowDown, nullptr},
    {TableOp::moveColLeft, "moveColLeft", Kind::MoveColumnLeft, nullptr},
    {TableOp::moveColRight, "moveColRight", Kind::MoveColumnRight, nullptr},
    {TableOp::alignLeft, "alignLeft", TableCommand::align(TableAlignment::Left), nullptr},
    {TableOp::alignCenter, "alignCenter", TableCommand::align(TableAlignment::Center), nullptr},
    {TableOp::alignRight, "alignRight", TableCommand::align(TableAlignment::Right), nullptr},
    {TableOp::alignNone, "alignNone", TableCommand::align(TableAlignment::None), nullptr},
    {TableOp::sortAsc, "sortAsc", std::nullopt, "Sort Ascending by Column"},
    {TableOp::sortDesc, "sortDesc", std::nullopt, "Sort Descending by Column"},
    {TableOp::format, "format", Kind::Format, nullptr},
    {TableOp::copyCSV, "copyCSV", std::nullopt, "Copy Table as CSV"},
    {TableOp::edit, "edit", std::nullopt, "Edit Table\u2026"},
}};

// Also catches an entry left out at the end: the missing slot is filled with operation 0, which
// does not match its index.
constexpr bool inCaseOrder()
{
    for (int i = 0; i < tableOpCount; ++i)
        if (int(entries[i].op) != i) return false;
    return true;
}
static_assert(inCaseOrder(), "the table follows the enumeration");

// Indexes without a check, so `op` must be one of the enumerators, not an arbitrary number cast to
// the type.
const Entry& entry(TableOp op)
{
    return entries[std::size_t(op)];
}

}  // namespace

// Built once on the first call from the entries, so the order is that of the enumeration and the
// reference stays valid.
const std::array<TableOp, tableOpCount>& all()
{
    static const std::array<TableOp, tableOpCount> ops = [] {
        std::array<TableOp, tableOpCount> list{};
        for (int i = 0; i < tableOpCount; ++i) list[i] = entries[i].op;
        return list;
    }();
    return ops;
}

QString rawValue(TableOp op)
{
    return QString::fromLatin1(entry(op).raw);
}

// The comparison is exact and case-sensitive: "sortAsc" is found, "sortasc" or an empty text gives
// nullopt.
std::optional<TableOp> fromRawValue(QStringView raw)
{
    for (const Entry& e : entries)
        if (raw == QLatin1StringView(e.raw)) return e.op;
    return std::nullopt;
}

QString title(TableOp op)
{
    const Entry& e = entry(op);
    // Read as UTF-8 because the title of the edit operation ends in an ellipsis, which is not
    // ASCII.
    return e.command ? e.command->title() : QString::fromUtf8(e.title);
}

std::optional<TableCommand> command(TableOp op)
{
    return entry(op).command;
}

// Each operation stands in exactly one group. No assertion covers this list, so a new operation
// has to be added here by hand to appear in it.
const std::vector<std::vector<TableOp>>& menuGroups()
{
    static const std::vector<std::vector<TableOp>> groups{
        {TableOp::edit, TableOp::format},
        {TableOp::rowAbove, TableOp::rowBelow, TableOp::colLeft, TableOp::colRight},
        {TableOp::deleteRow, TableOp::deleteColumn, TableOp::deleteTable},
        {TableOp::moveRowUp, TableOp::moveRowDown, TableOp::moveColLeft, TableOp::moveColRight},
        {TableOp::alignLeft, TableOp::alignCenter, TableOp::alignRight, TableOp::alignNone},
        {TableOp::sortAsc, TableOp::sortDesc},
        {TableOp::copyCSV},
    };
    return groups;
}

}  // namespace agendo::ui::TableOps
