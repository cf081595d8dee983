/*
 * Turns front matter into the fields an editor shows, and computes edits for it. Scanning works in
 * UTF-8 bytes, while lengths and edit positions leave here in UTF-16 units. Reading goes through
 * one YAML parse whose result supplies every field; the date edit scans raw lines instead and
 * returns a replacement, leaving the text itself to the caller.
 */
#include "markdown/frontmatter_text.h"

#include "model/classify.h"
#include "markdown/frontmatter.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/clock_random.h"

#include <algorithm>
#include <cstdint>

namespace agendo {
namespace {

std::uint32_t utf16_units(std::string_view text)
{
    // A length too large for 32 bits is capped rather than wrapped to a small number.
    return static_cast<std::uint32_t>(std::min<std::size_t>(utf8::utf16_length(text), UINT32_MAX));
}

std::optional<std::string> lower(std::optional<std::string> value)
{
    if (value) *value = text::ascii_lower(*value);
    return value;
}

std::string_view strip_quotes(std::string_view value, char quote)
{
    while (value.starts_with(quote)) value.remove_prefix(1);
    while (value.ends_with(quote)) value.remove_suffix(1);
    return value;
}

}  // namespace

FrontMatterInfo parse_front_matter(std::string_view text)
{
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    FrontMatterInfo info;
    info.present = front.present;
    info.invalid = front.invalid;

    std::optional<classify::ParsedId> id;
    if (const auto written = front.str("id")) id = classify::parse_id(*written);
    if (id) info.id = id->id;

    if (const auto type = front.str("type")) info.item_type = parse_item_type(*type);
    // A recognised `type` wins over the type implied by the id.
    if (!info.item_type && id) info.item_type = id->item_type;

    info.title = front.str("title");
    info.status = front.str("status");
    info.priority = front.str("priority");
    info.implementation = lower(front.str("implementation"));
    info.fix = lower(front.str("fix"));
    info.verified = frontmatter::yes_no(front.get("verified"));
    info.done = frontmatter::yes_no(front.get("done"));
    info.approved = frontmatter::yes_no(front.get("approved"));
    if (front.present) info.utf16_length = utf16_units(text.substr(0, front.end));
    return info;
}

std::string set_field_in_text(std::string_view text, std::string_view key, std::string_view value)
{
    return frontmatter::set_scalar(text, key, value);
}

std::optional<FrontMatterEdit> updated_date_edit(std::string_view text)
{
    const auto block = frontmatter::find(text);
    if (!block) return std::nullopt;
    const std::string today = util::today();

    std::size_t line_start = block->content_start;
    while (line_start < block->content_end) {
        const std::size_t newline = text.find('\n', line_start);
        // The cap keeps the line inside the block, also when find returns npos. The subtraction
        // can't underflow, since the loop only runs while content is left.
        const std::size_t next = std::min(newline, block->content_end - 1) + 1;
        std::string_view line = text.substr(line_start, next - line_start);
        // Only column 0 matches, so an indented `updated:` under another key is passed over.
        if (line.starts_with("updated:")) {
            const std::string_view value = strip_quotes(strip_quotes(text::trim(line.substr(8)), '"'), '\'');
            if (value == today) return std::nullopt;
            while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
            // The line break stays outside the replaced range, so "\r\n" survives. In
            // "---\nupdated: x\n---\n" the edit starts at 4 and covers 10 units.
            return FrontMatterEdit{utf16_units(text.substr(0, line_start)), utf16_units(line), "updated: " + today};
        }
        line_start = next;
    }
    return std::nullopt;
}

}  // namespace agendo
