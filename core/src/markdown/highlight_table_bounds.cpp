#include "markdown/highlight_table_bounds.h"

#include <cmark-gfm/node.h>
#include <cmark-gfm/syntax_extension.h>

// The extensions' node types are exported by the library but not declared in its headers.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
}

namespace agendo::highlight_detail {
namespace {

// Per document and thread: each parse runs on one thread from start to end.
thread_local std::size_t filled_cells = 0;

// The library's own extension, whose functions do all the parsing.
const cmark_syntax_extension& library_tables()
{
    static const cmark_syntax_extension* const tables = cmark_find_syntax_extension("table");
    return *tables;
}

// The line the parser is at, from its first non-space character.
std::string_view current_row(cmark_parser* parser, const unsigned char* input, int length)
{
    const int start = std::min(cmark_parser_get_first_nonspace(parser), length);
    return {reinterpret_cast<const char*>(input) + start, static_cast<std::size_t>(length - start)};
}

// The last line of a paragraph's content, the one the extension takes for a header row.
std::string_view last_line(cmark_node* paragraph)
{
    std::string_view content(reinterpret_cast<const char*>(paragraph->content.ptr),
                             static_cast<std::size_t>(paragraph->content.size));
    if (content.ends_with('\n')) content.remove_suffix(1);
    if (content.ends_with('\r')) content.remove_suffix(1);
    const std::size_t before = content.find_last_of("\r\n");
    return before == std::string_view::npos ? content : content.substr(before + 1);
}

// The row's cells, counted up to one more than `most`.
std::size_t count_cells(std::string_view row, std::size_t most)
{
    std::size_t count = 0;
    split_table_row(row, [&](std::size_t, std::size_t) { return ++count <= most; });
    return count;
}

std::size_t columns(cmark_node* table)
{
    std::size_t count = 0;
    for (cmark_node* cell = cmark_node_first_child(cmark_node_first_child(table)); cell != nullptr;
         cell = cmark_node_next(cell)) {
        ++count;
    }
    return count;
}

// A line under a paragraph starts a table when it is a delimiter row (only
// pipes, colons, hyphens and spaces) with as many cells as the paragraph's
// last line. The extension reads the whole paragraph to find that line: it
// is asked only when the counts match, or to turn down any other line.
cmark_node* open_block(cmark_syntax_extension* self, int indented, cmark_parser* parser, cmark_node* container,
                       unsigned char* input, int length)
{
    const std::string_view row = current_row(parser, input, length);
    if (cmark_node_get_type(container) == CMARK_NODE_PARAGRAPH &&
        row.find_first_not_of("|-: \t\v\f\r\n") == std::string_view::npos) {
        const std::size_t cells = count_cells(row, max_table_row_cells);
        if (cells > max_table_row_cells || count_cells(last_line(container), cells) != cells) return nullptr;
    }
    return library_tables().try_opening_block(self, indented, parser, container, input, length);
}

// Whether a line continues a table as its next row.
int match_block(cmark_syntax_extension* self, cmark_parser* parser, unsigned char* input, int length,
                cmark_node* container)
{
    if (cmark_node_get_type(container) != CMARK_NODE_TABLE) {
        return library_tables().last_block_matches(self, parser, input, length, container);
    }
    const std::size_t cells = count_cells(current_row(parser, input, length), max_table_row_cells);
    if (cells > max_table_row_cells) return 0;
    const std::size_t width = columns(container);
    const std::size_t missing = width - std::min(cells, width);
    if (filled_cells + missing > max_filled_table_cells) return 0;
    const int matches = library_tables().last_block_matches(self, parser, input, length, container);
    if (matches) filled_cells += missing;
    return matches;
}

// The library's extension with the bounds checked first; the tables it makes
// point to this copy, whose other functions are the library's.
cmark_syntax_extension* bounded_tables()
{
    static cmark_syntax_extension bounded = [] {
        cmark_syntax_extension copy = library_tables();
        copy.try_opening_block = open_block;
        copy.last_block_matches = match_block;
        return copy;
    }();
    return &bounded;
}

}  // namespace

void attach_bounded_tables(cmark_parser* parser)
{
    filled_cells = 0;
    cmark_parser_attach_syntax_extension(parser, bounded_tables());
}

}  // namespace agendo::highlight_detail
