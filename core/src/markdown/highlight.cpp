#include "markdown/highlight.h"

#include "markdown/frontmatter.h"
#include "markdown/highlight_spans.h"
#include "base/utf8.h"

#include <algorithm>
#include <vector>

namespace agendo {
namespace {

using highlight_detail::RawSpan;

// Byte offsets to UTF-16 offsets: one walk over the text records the count
// at every 64th byte, then each offset counts at most 63 more bytes.
class Utf16Offsets {
public:
    explicit Utf16Offsets(std::string_view text) : text_(text)
    {
        table_.reserve(text.size() / step + 2);
        std::size_t units = 0;
        for (std::size_t at = 0;; at += step) {
            table_.push_back(units);
            if (at >= text.size()) break;
            units += utf8::utf16_length(text.substr(at, step));
        }
    }

    std::uint32_t operator()(std::size_t offset) const
    {
        const std::size_t block = offset / step;
        return static_cast<std::uint32_t>(table_[block] +
                                          utf8::utf16_length(text_.substr(block * step, offset - block * step)));
    }

private:
    static constexpr std::size_t step = 64;
    std::string_view text_;
    std::vector<std::size_t> table_;
};

}  // namespace

std::vector<HighlightSpan> highlight_markdown(std::string_view text)
{
    const auto block = frontmatter::find(text);
    const std::size_t body_start = block ? block->end : 0;
    std::vector<RawSpan> spans = highlight_detail::markdown_spans(text.substr(body_start)).spans;
    if (body_start > 0) {
        for (RawSpan& span : spans) {
            span.start += body_start;
            span.end += body_start;
        }
        spans.insert(spans.begin(), {0, body_start, SpanKind::FrontMatter});
        highlight_detail::find_item_ids(text, 0, body_start, spans);
    }
    std::stable_sort(spans.begin(), spans.end(), [](const RawSpan& a, const RawSpan& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });

    const Utf16Offsets utf16(text);
    std::vector<HighlightSpan> result;
    result.reserve(spans.size());
    for (const RawSpan& span : spans) {
        result.push_back({static_cast<std::uint32_t>(span.start), static_cast<std::uint32_t>(span.end),
                          utf16(span.start), utf16(span.end), span.kind});
    }
    return result;
}

}  // namespace agendo
