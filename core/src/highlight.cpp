#include "highlight.h"

#include "highlight_spans.h"
#include "text.h"
#include "utf8.h"

#include <algorithm>
#include <optional>

namespace agendo {
namespace {

using highlight_detail::RawSpan;

// The end of the front-matter block, by the rule of frontmatter::find: an
// opening "---" line after an optional byte-order mark, a later "---" or
// "..." line closing it, trailing white space allowed on both.
std::optional<std::size_t> front_matter_end(std::string_view text)
{
    const auto is_delimiter = [](std::string_view line, std::string_view mark) {
        return line.starts_with(mark) && text::trim(line.substr(mark.size())).empty();
    };
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::size_t opening_end = text.find('\n', start);
    if (opening_end == std::string_view::npos || !is_delimiter(text.substr(start, opening_end - start), "---")) {
        return std::nullopt;
    }
    for (std::size_t line_start = opening_end + 1; line_start < text.size();) {
        const std::size_t newline = text.find('\n', line_start);
        const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(line_start, line_end - line_start);
        if (is_delimiter(line, "---") || is_delimiter(line, "...")) return std::min(line_end + 1, text.size());
        if (newline == std::string_view::npos) break;
        line_start = newline + 1;
    }
    return std::nullopt;
}

// Byte offsets to UTF-16 offsets in one walk over the text.
std::vector<HighlightSpan> with_utf16_offsets(std::string_view text, const std::vector<RawSpan>& spans)
{
    std::vector<std::size_t> offsets;
    offsets.reserve(spans.size() * 2);
    for (const RawSpan& span : spans) {
        offsets.push_back(span.start);
        offsets.push_back(span.end);
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<std::size_t> units(offsets.size());
    std::size_t counted_to = 0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        counted += utf8::utf16_length(text.substr(counted_to, offsets[i] - counted_to));
        counted_to = offsets[i];
        units[i] = counted;
    }
    const auto utf16 = [&](std::size_t offset) {
        return static_cast<std::uint32_t>(units[std::lower_bound(offsets.begin(), offsets.end(), offset) -
                                                offsets.begin()]);
    };
    std::vector<HighlightSpan> result;
    result.reserve(spans.size());
    for (const RawSpan& span : spans) {
        result.push_back({static_cast<std::uint32_t>(span.start), static_cast<std::uint32_t>(span.end),
                          utf16(span.start), utf16(span.end), span.kind});
    }
    return result;
}

}  // namespace

std::vector<HighlightSpan> highlight_markdown(std::string_view text)
{
    std::vector<RawSpan> spans;
    const std::size_t body_start = front_matter_end(text).value_or(0);
    if (body_start > 0) spans.push_back({0, body_start, SpanKind::FrontMatter});

    highlight_detail::MarkdownSpans body = highlight_detail::markdown_spans(text.substr(body_start));
    for (RawSpan& span : body.spans) {
        span.start += body_start;
        span.end += body_start;
        spans.push_back(span);
    }
    if (body_start > 0) highlight_detail::find_item_ids(text, 0, body_start, spans);

    std::stable_sort(spans.begin(), spans.end(), [](const RawSpan& a, const RawSpan& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    return with_utf16_offsets(text, spans);
}

}  // namespace agendo
