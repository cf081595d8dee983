// cmark-gfm as the highlighter uses it: CommonMark with exactly three GitHub
// extensions (tables, strikethrough, task lists), nothing else.
#pragma once

#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>
#include <string_view>

namespace agendo::highlight_detail {

struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using Document = std::unique_ptr<cmark_node, NodeDeleter>;

// NUL bytes make cmark shift columns (it stores U+FFFD): replace them first.
Document parse_gfm(std::string_view text);

// The exact text cmark parsed the inlines of a paragraph, heading or table
// cell from (link reference definitions removed, continuation lines without
// their prefixes); empty for other nodes, whose buffers may be freed.
std::string_view inline_source(cmark_node* node);

bool is_setext_heading(cmark_node* node);
bool is_table_row(cmark_node* node);  // header row included
bool is_table_header(cmark_node* node);
bool is_table_cell(cmark_node* node);
bool is_strikethrough(cmark_node* node);
bool is_task_item(cmark_node* node);

}  // namespace agendo::highlight_detail
