/*
 * Parses only the text after the front matter as Markdown, moves those spans back to whole-text
 * byte offsets, then sorts all spans and adds UTF-16 offsets. The public overload just picks the
 * block size of the offset table.
 */
#include "markdown/highlight.h"

#include "markdown/frontmatter.h"
#include "markdown/highlight_spans.h"
#include "markdown/utf16_offsets.h"

#include <algorithm>
#include <vector>

namespace agendo {

using highlight_detail::RawSpan;

std::vector<HighlightSpan> highlight_markdown(std::string_view text)
{
    // A lookup counts at most this many bytes; the table costs a word pair per block.
    return highlight_detail::highlight_markdown(text, 64);
}

std::vector<HighlightSpan> highlight_detail::highlight_markdown(std::string_view text, std::size_t utf16_block_bytes)
{
    const auto block = frontmatter::find(text);
    const std::size_t body_start = block ? block->end : 0;
    std::vector<RawSpan> spans = highlight_detail::markdown_spans(text.substr(body_start)).spans;
    if (body_start > 0) {
        for (RawSpan& span : spans) {
            // This shift has to come before the front-matter span and its ids are added, because
            // those already count from the start of the text.
            span.start += body_start;
            span.end += body_start;
        }
        spans.insert(spans.begin(), {0, body_start, SpanKind::FrontMatter});
        highlight_detail::find_item_ids(text, 0, body_start, spans);
    }
    // Being stable, the sort leaves spans with equal ranges in the order they were added.
    std::stable_sort(spans.begin(), spans.end(), [](const RawSpan& a, const RawSpan& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });

    const Utf16Offsets utf16(text, utf16_block_bytes);
    std::vector<HighlightSpan> result;
    result.reserve(spans.size());
    for (const RawSpan& span : spans) {
        result.push_back({static_cast<std::uint32_t>(span.start), static_cast<std::uint32_t>(span.end),
                          utf16(span.start), utf16(span.end), span.kind});
    }
    return result;
}

}  // namespace agendo
