/*
 * Locates the block between its two delimiter lines by byte offset and hands the bytes between
 * them to the YAML parser. The scan in find serves both parse and body, so the two agree on where
 * the block ends. The values parse keeps are then read through get, str and yes_no without parsing
 * again. The two line tests at the end look at raw lines instead, so they know nothing of YAML
 * quoting or nesting.
 */
#include "markdown/frontmatter.h"

#include "base/text.h"

namespace agendo::frontmatter {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// `line` has no "\n"; trailing white space (a "\r" included) is allowed after the mark.
bool is_delimiter(std::string_view line, std::string_view mark)
{
    // "----" is refused, because a "-" is left over after the mark.
    return line.starts_with(mark) && text::trim(line.substr(mark.size())).empty();
}

}  // namespace

std::optional<Block> find(std::string_view text)
{
    // Only the search skips the byte-order mark; the returned offsets still count from the start
    // of `text`.
    const std::size_t start = text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
    const std::size_t opening_end = text.find('\n', start);
    if (opening_end == std::string_view::npos) return std::nullopt;
    if (!is_delimiter(text.substr(start, opening_end - start), "---")) return std::nullopt;

    std::size_t line_start = opening_end + 1;
    while (line_start < text.size()) {
        const std::size_t newline = text.find('\n', line_start);
        const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(line_start, line_end - line_start);
        if (is_delimiter(line, "---") || is_delimiter(line, "...")) {
            // For "---\na: 1\n---\n" the result is {4, 9, 13}. A closing line without a line break
            // ends the block at the text's size.
            return Block{opening_end + 1, line_start, newline == std::string_view::npos ? text.size() : newline + 1};
        }
        if (newline == std::string_view::npos) break;
        line_start = newline + 1;
    }
    return std::nullopt;
}

FrontMatter parse(std::string_view text)
{
    FrontMatter result;
    const auto block = find(text);
    if (!block) return result;
    result.present = true;
    result.end = block->end;
    const std::string_view content = text.substr(block->content_start, block->content_end - block->content_start);
    // A blank block counts as present and valid, with an empty map.
    if (text::trim(content).empty()) return result;

    yaml::ParseResult parsed = yaml::parse(content);
    if (!parsed.root) {
        result.invalid = true;
        result.error = std::move(parsed.error);
    } else if (parsed.root->kind == yaml::Node::Kind::Mapping) {
        result.map = std::move(parsed.root->entries);
    } else if (parsed.root->kind != yaml::Node::Kind::Null) {
        result.invalid = true;
        result.error = "the front matter is not a mapping of keys to values";
    }
    return result;
}

std::string_view body(std::string_view text)
{
    if (const auto block = find(text)) return text.substr(block->end);
    return text.starts_with(byte_order_mark) ? text.substr(byte_order_mark.size()) : text;
}

const yaml::Node* FrontMatter::get(std::string_view key) const
{
    for (const yaml::Entry& entry : map) {
        // The first match wins if a key occurs twice. A key that YAML reads as a number or boolean
        // doesn't match, even when its text is the same.
        if (entry.key.kind == yaml::Node::Kind::String && entry.key.text == key) return &entry.value;
    }
    return nullptr;
}

std::optional<std::string> FrontMatter::str(std::string_view key) const
{
    using Kind = yaml::Node::Kind;
    const yaml::Node* value = get(key);
    if (!value) return std::nullopt;
    if (value->kind != Kind::String && value->kind != Kind::Int && value->kind != Kind::Float &&
        value->kind != Kind::Bool)
        return std::nullopt;
    const std::string_view trimmed = text::trim(value->text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<bool> yes_no(const yaml::Node* value)
{
    if (!value) return std::nullopt;
    if (value->kind == yaml::Node::Kind::Bool) return value->text == "true";
    if (value->kind != yaml::Node::Kind::String) return std::nullopt;
    const std::string word = text::ascii_lower(text::trim(value->text));
    if (word == "yes" || word == "y" || word == "true") return true;
    if (word == "no" || word == "n" || word == "false") return false;
    return std::nullopt;
}

bool is_key_line(std::string_view line, std::string_view key)
{
    // The size test comes first because it guards the index. "status :" and a quoted key don't
    // match.
    return line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':';
}

bool is_continuation(std::string_view line)
{
    // Without its line break a blank line is empty and so counts as a continuation. "- a" does
    // too, but "-a" and "---" don't.
    if (line.ends_with('\n')) line.remove_suffix(1);
    while (line.ends_with('\r')) line.remove_suffix(1);
    return line.empty() || line[0] == ' ' || line[0] == '\t' || line.starts_with("- ") || line == "-";
}

}  // namespace agendo::frontmatter
