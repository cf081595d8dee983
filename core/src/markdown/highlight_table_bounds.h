// cmark-gfm's table extension with bounds that keep its time linear in the
// text. As shipped (0.29.0.gfm.6) it keeps a row's cells in a list it walks
// to the end for each cell it adds, reads a paragraph's whole content again
// for each line under it that could start a table, and fills every short row
// up to the header's width: a header of 60,000 pipes took 10.8 s, a body row
// of 40,000 cells 4.6 s, 160 KB of alternating "|-|-|" and "|-|" lines 69 s,
// and 100 KB of one-cell rows under a 1,000-cell header 86 s and 12 GB.
//
// Bounded, the extension sees the same lines and gives the same tree, except:
// - a row of more than `max_table_row_cells` cells is not a table row: as a
//   header or delimiter row it starts no table, as a body row it ends its table;
// - once a document's tables have filled in `max_filled_table_cells` cells
//   that their rows left out, a row that leaves out more ends its table.
//
// The copy reaches into the library's private headers (its extension and node
// structures), so it is tied to one library version: the build checks it
// (core/src/markdown/CMakeLists.txt) and says what to do for another.
#pragma once

#include <cmark-gfm-extension_api.h>

#include <cstddef>
#include <string_view>

namespace agendo::highlight_detail {

inline constexpr std::size_t max_table_row_cells = 128;
inline constexpr std::size_t max_filled_table_cells = 65536;

// Attaches the bounded table extension to a parser that is about to parse a
// document on this thread; the filled-in cells count from zero again.
void attach_bounded_tables(cmark_parser* parser);

// Cells as the table extension splits a row, which ends at its first line
// break: an optional leading pipe, then text up to each pipe that no
// backslash escapes. Calls cell(begin, end), offsets into `row`, for each
// cell until it returns false.
template <typename Cell>
void split_table_row(std::string_view row, Cell&& cell)
{
    std::size_t end = 0;
    while (end < row.size() && row[end] != '\n' && row[end] != '\r') ++end;
    const auto skip_cell_spaces = [&](std::size_t from) {
        while (from < end && (row[from] == ' ' || row[from] == '\t' || row[from] == '\v' || row[from] == '\f')) {
            ++from;
        }
        return from;
    };
    std::size_t at = 0;
    if (at < end && row[at] == '|') at = skip_cell_spaces(at + 1);
    while (at < end) {
        std::size_t cell_end = at;
        while (cell_end < end && !(row[cell_end] == '|' && (cell_end == at || row[cell_end - 1] != '\\'))) {
            ++cell_end;
        }
        const bool pipe = cell_end < end;
        if ((cell_end > at || pipe) && !cell(at, cell_end)) return;
        if (!pipe) return;
        at = skip_cell_spaces(cell_end + 1);
    }
}

}  // namespace agendo::highlight_detail
