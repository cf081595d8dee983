/*
 * Turns a Markdown text into a sorted list of highlight spans, each with its byte and its UTF-16
 * offsets. The front matter is cut off first, so the Markdown scanner sees only the body, and the
 * body's spans are then shifted back to positions in the whole text. Sorting comes next, and the
 * conversion to UTF-16 last, when the byte offsets are final.
 */
#include "highlight.h"

#include "highlight_spans.h"
#include "text.h"
#include "utf8.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace agendo {
namespace {

using highlight_detail::RawSpan;

// The end of the front-matter block, by the rule of frontmatter::find: an
// opening "---" line after an optional byte-order mark, a later "---" or
// "..." line closing it, trailing white space allowed on both.
std::optional<std::size_t> front_matter_end(std::string_view text)
{
    const auto is_delimiter = [](std::string_view line, std::string_view mark) {
        // Only white space may follow the mark, so "----" is no delimiter.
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
        // The block includes the closing line's newline: in "---\na: 1\n---\nText" it ends at 13,
        // where "Text" starts. The minimum covers a closing line that ends the text without a
        // newline.
        if (is_delimiter(line, "---") || is_delimiter(line, "...")) return std::min(line_end + 1, text.size());
        if (newline == std::string_view::npos) break;
        line_start = newline + 1;
    }
    // A block that is never closed isn't front matter, so the whole text counts as body.
    return std::nullopt;
}

// Byte offsets to UTF-16 offsets: one walk over the text records the count
// at every 64th byte, then each offset counts at most 63 more bytes.
class Utf16Offsets {
public:
    explicit Utf16Offsets(std::string_view text) : text_(text)
    {
        table_.reserve(text.size() / step + 2);
        std::size_t units = 0;
        for (std::size_t at = 0;; at += step) {
            // Pushed before the end check, so an offset equal to the text's size finds its block
            // even when the size is a multiple of 64.
            table_.push_back(units);
            if (at >= text.size()) break;
            // A cut may fall inside a character, so the counts are right only if `utf16_length` of
            // the pieces adds up to that of the whole.
            units += utf8::utf16_length(text.substr(at, step));
        }
    }

    // `offset` may be at most the text's size. Offset 130 takes the count stored for byte 128 and
    // adds that of the two bytes after it.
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
    // 0 can stand for no front matter, as a real block is never empty.
    const std::size_t body_start = front_matter_end(text).value_or(0);
    std::vector<RawSpan> spans = highlight_detail::markdown_spans(text.substr(body_start)).spans;
    if (body_start > 0) {
        for (RawSpan& span : spans) {
            span.start += body_start;
            span.end += body_start;
        }
        // Added after the shift, since these offsets already refer to the whole text. The ids
        // inside the block need their own search because the scanner never saw it.
        spans.insert(spans.begin(), {0, body_start, SpanKind::FrontMatter});
        highlight_detail::find_item_ids(text, 0, body_start, spans);
    }
    std::stable_sort(spans.begin(), spans.end(), [](const RawSpan& a, const RawSpan& b) {
        // Of two spans with the same start the longer comes first, so 0 to 40 precedes 0 to 13 and
        // an enclosing span comes before those inside it.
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
