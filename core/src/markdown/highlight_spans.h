// Internal pieces of highlight_markdown: spans in byte offsets, in the order
// the parser's events would report them, before sorting and UTF-16 offsets.
#pragma once

#include "markdown/highlight.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace agendo::highlight_detail {

struct RawSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    SpanKind kind = SpanKind::FrontMatter;

    bool operator==(const RawSpan&) const = default;
};

// Appends an ItemId span for each id in text[begin, end), searched as a text
// of its own: `begin` and `end` count as word boundaries.
void find_item_ids(std::string_view text, std::size_t begin, std::size_t end, std::vector<RawSpan>& out);

struct MarkdownSpans {
    std::vector<RawSpan> spans;
    // False when the inlines of some block couldn't be matched with the
    // source; that block then has its block span but no inline spans.
    bool all_inlines_placed = true;
};

// The spans of Markdown without front matter; offsets into `markdown`.
MarkdownSpans markdown_spans(std::string_view markdown);

// agendo::highlight_markdown with the block size of its UTF-16 offset table.
std::vector<HighlightSpan> highlight_markdown(std::string_view text, std::size_t utf16_block_bytes);

}  // namespace agendo::highlight_detail
