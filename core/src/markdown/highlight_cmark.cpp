/*
 * Parses Markdown into a cmark-gfm tree and lets the highlighter read its nodes without copying.
 * The tree comes from parse_gfm, whose caller owns it; the accessors and predicates then take
 * nodes of that tree. The string views returned point into node memory, so they must not outlive
 * the Document or a change to the node.
 */
#include "markdown/highlight_cmark.h"

#include "markdown/highlight_table_bounds.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm/node.h>

#include <cstring>
#include <mutex>

// The extensions' node types are exported by the library but not declared in its headers.
extern "C" {
// These are variables filled in when the extensions are registered, not enum constants, so they
// can be compared with == but cannot serve as case labels.
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace agendo::highlight_detail {

Document parse_gfm(std::string_view text)
{
    static std::once_flag registered;
    // Registration fills global state in the library; concurrent first callers wait here until it
    // is done, so the lookups by name below find their extensions.
    std::call_once(registered, cmark_gfm_core_extensions_ensure_registered);

    std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)> parser(cmark_parser_new(CMARK_OPT_DEFAULT),
                                                                       cmark_parser_free);
    // Extensions have to be attached before any text is fed, since block parsing already consults
    // them.
    attach_bounded_tables(parser.get());
    for (const char* name : {"strikethrough", "tasklist"}) {
        cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension(name));
    }
    cmark_parser_feed(parser.get(), text.data(), text.size());
    // The finished tree is separate from the parser, which is freed on return while the Document
    // lives on.
    return Document(cmark_parser_finish(parser.get()));
}

std::string_view inline_source(cmark_node* node)
{
    const cmark_node_type type = cmark_node_get_type(node);
    if (type != CMARK_NODE_PARAGRAPH && type != CMARK_NODE_HEADING && type != CMARK_NODE_TABLE_CELL) return {};
    // cmark offers this buffer only NUL-terminated, and not reliably so: read it with its size.
    return {reinterpret_cast<const char*>(node->content.ptr), static_cast<std::size_t>(node->content.size)};
}

namespace {

std::string_view view(const cmark_chunk& chunk)
{
    return {reinterpret_cast<const char*>(chunk.data), static_cast<std::size_t>(chunk.len)};
}

}  // namespace

std::string_view node_literal(cmark_node* node)
{
    // The payload is a union, so the type decides which member may be read.
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
    case CMARK_NODE_HTML_INLINE:
    case CMARK_NODE_HTML_BLOCK:
        return view(node->as.literal);
    case CMARK_NODE_CODE_BLOCK:
        return view(node->as.code.literal);
    default:
        return {};
    }
}

std::string_view fence_info(cmark_node* node)
{
    return cmark_node_get_type(node) == CMARK_NODE_CODE_BLOCK ? view(node->as.code.info) : std::string_view();
}

// Reads the union unchecked: the caller must pass a heading.
bool is_setext_heading(cmark_node* node) { return node->as.heading.setext; }
bool is_table_header(cmark_node* node) { return cmark_gfm_extensions_get_table_row_is_header(node) != 0; }
bool is_table_row(cmark_node* node) { return cmark_node_get_type(node) == CMARK_NODE_TABLE_ROW; }
bool is_table_cell(cmark_node* node) { return cmark_node_get_type(node) == CMARK_NODE_TABLE_CELL; }
bool is_strikethrough(cmark_node* node) { return cmark_node_get_type(node) == CMARK_NODE_STRIKETHROUGH; }

bool is_task_item(cmark_node* node)
{
    // A task item keeps the plain ITEM type; its extension only changes the type string.
    const cmark_syntax_extension* extension = cmark_node_get_syntax_extension(node);
    return cmark_node_get_type(node) == CMARK_NODE_ITEM && extension != nullptr &&
           std::strcmp(cmark_node_get_type_string(node), "tasklist") == 0;
}

}  // namespace agendo::highlight_detail
