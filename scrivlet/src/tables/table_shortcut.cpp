/*
 * Turns a line such as "@t:3,2" into an empty Markdown table of 3 body rows and 2 columns. parse
 * reads the counts and the indentation into a Spec, and table builds the rows from it, with
 * cellWidth sharing the editor's width among the columns.
 */
#include <scrivlet/display_width.h>
#include <scrivlet/table_shortcut.h>

#include "text/unicode_regex.h"
#include "text/unicode_text.h"

#include <algorithm>

namespace scrivlet::TableShortcut {

std::optional<Spec> parse(QStringView line)
{
    // A cheap test that spares ordinary lines the regular expression.
    if (!line.contains(u"@t:")) return std::nullopt;
    static const Regex shortcut(u"^([ \t]*)@t:([0-9]{1,4})(?:[ \t]*,[ \t]*([0-9]{1,4}))?$");
    const std::optional<RegexMatch> match = shortcut.firstMatch(line);
    if (!match) return std::nullopt;
    auto group = [&](size_t index) { return line.sliced(match->group(index).location, match->group(index).length); };

    const qsizetype rows = text::parseDecimal(group(2)).value_or(0);
    // The column count is optional: "@t:3" means one column.
    const qsizetype columns = match->tookPart(3) ? text::parseDecimal(group(3)).value_or(0) : 1;
    if (!rowLimit.contains(rows) || !columnLimit.contains(columns)) return std::nullopt;
    return Spec{rows, columns, group(1).toString()};
}

// Three columns in an editor 80 wide without indentation give 79 / 3 - 3 = 23, before the limits
// apply. Raising columns to 1 avoids a division by zero.
qsizetype cellWidth(qsizetype columns, qsizetype editorWidth, qsizetype indent)
{
    const qsizetype share = (editorWidth - indent - 1) / std::max<qsizetype>(columns, 1) - 3;
    return std::clamp(share, minimumCellWidth, maximumCellWidth);
}

MarkdownTable table(const Spec& spec, qsizetype editorWidth)
{
    // Parsed specs lie within the limits; one built by hand with negative counts is raised to
    // no rows and one column.
    const qsizetype columns = std::max<qsizetype>(spec.columns, 1);
    const qsizetype rows = std::max<qsizetype>(spec.rows, 0);
    const qsizetype width = cellWidth(columns, editorWidth, DisplayWidth::of(spec.indent));
    MarkdownTable table(TableRow(size_t(columns)), std::nullopt, std::vector<TableRow>(size_t(rows), TableRow(size_t(columns))),
                        spec.indent);
    table.minimumWidths = std::vector<qsizetype>(size_t(columns), width);
    return table;
}

}  // namespace scrivlet::TableShortcut
