// cmark-gfm as the highlighter uses it: CommonMark with exactly three GitHub
// extensions (tables, strikethrough, task lists), nothing else; the table
// extension within the bounds of highlight_table_bounds.h.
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

enum class Visit { Children, SkipChildren, Stop };

// Walks the descendants of `root` in document order without recursion:
// enter(node) → Visit before a node's children, exit(node) → bool after them
// for each node entered with Children (false stops the walk). Returns false
// when the walk was stopped.
template <typename Enter, typename Exit>
bool walk_descendants(cmark_node* root, Enter&& enter, Exit&& exit)
{
    cmark_node* node = cmark_node_first_child(root);
    while (node != nullptr) {
        const Visit visit = enter(node);
        if (visit == Visit::Stop) return false;
        if (visit == Visit::Children) {
            if (cmark_node* child = cmark_node_first_child(node)) {
                node = child;
                continue;
            }
            if (!exit(node)) return false;
        }
        // Up to the first ancestor with a next sibling, leaving each one on the way.
        while (cmark_node_next(node) == nullptr) {
            node = cmark_node_parent(node);
            if (node == root) return true;
            if (!exit(node)) return false;
        }
        node = cmark_node_next(node);
    }
    return true;
}

// The literal of a text, code, HTML or code block node, and a fenced block's
// info string, read in place: cmark's getters copy each chunk to terminate it.
std::string_view node_literal(cmark_node* node);
std::string_view fence_info(cmark_node* node);

bool is_setext_heading(cmark_node* node);
bool is_table_row(cmark_node* node);  // header row included
bool is_table_header(cmark_node* node);
bool is_table_cell(cmark_node* node);
bool is_strikethrough(cmark_node* node);
bool is_task_item(cmark_node* node);

}  // namespace agendo::highlight_detail
