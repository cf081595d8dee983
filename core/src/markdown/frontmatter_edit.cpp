// Line-preserving edits of one top-level key, and the scalar writer they use.
#include "markdown/frontmatter.h"

#include "base/text.h"

#include <fmt/core.h>

#include <array>
#include <span>

namespace agendo::frontmatter {
namespace {

// Length in bytes of a character at `at` that YAML can't hold literally in a
// one-line scalar: C0 controls, DEL, C1 controls (U+0085 among them), the line
// and paragraph separators U+2028 and U+2029, and U+FFFE and U+FFFF. libyaml
// refuses the controls and noncharacters and folds the separators into line
// breaks, so written plain they would break the block or change the value.
std::size_t special_length(std::string_view s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c = byte(at);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F) return 2;
    if (c == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9)) return 3;
    if (c == 0xEF && byte(at + 1) == 0xBF && (byte(at + 2) == 0xBE || byte(at + 2) == 0xBF)) return 3;
    return 0;
}

bool has_special(std::string_view s)
{
    for (std::size_t at = 0; at < s.size(); ++at) {
        if (special_length(s, at) > 0) return true;
    }
    return false;
}

// inf, infinity and nan in any case, with an optional sign, read as numbers
// by the common float syntax although YAML's core schema takes them as strings.
bool is_number_word(std::string_view s)
{
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    const std::string word = text::ascii_lower(s);
    return word == "inf" || word == "infinity" || word == "nan";
}

bool needs_quotes(std::string_view value)
{
    constexpr std::string_view indicators = "-?:,[]{}#&*!|>'\"%@` ";
    if (indicators.find(value.front()) != std::string_view::npos) return true;
    if (value.ends_with(' ') || value.ends_with(':')) return true;
    if (value.find(": ") != std::string_view::npos || value.find(" #") != std::string_view::npos) return true;
    if (has_special(value)) return true;
    constexpr std::array reserved{"~", "no", "on", "yes", "off", "true", "null", "false"};
    const std::string lower = text::ascii_lower(value);
    for (const char* word : reserved) {
        if (lower == word) return true;
    }
    if (is_number_word(value)) return true;
    // Decimal numbers (42, -1.5, 1e3, .5) and the core-schema forms 0x1F, 0o17, .inf and .NaN.
    return yaml::resolve_plain(value).kind != yaml::Node::Kind::String;
}

std::string double_quoted(std::string_view value)
{
    std::string out = "\"";
    out.reserve(value.size() + 2);
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '"': out += "\\\""; continue;
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        const std::size_t length = special_length(value, at);
        if (length == 0) {
            out += c;
        } else if (length == 1) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(c));
        } else {
            // Two- and three-byte UTF-8 characters: decode to the code point.
            const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(value[i])); };
            const unsigned code = length == 2 ? ((byte(at) & 0x1F) << 6) | (byte(at + 1) & 0x3F)
                                              : ((byte(at) & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) |
                                                    (byte(at + 2) & 0x3F);
            out += fmt::format("\\u{:04X}", code);
            at += length - 1;
        }
    }
    out += '"';
    return out;
}

bool is_blank(std::string_view line) { return text::trim(line).empty(); }

// The content's lines, each with its "\n".
std::vector<std::string_view> split_lines(std::string_view content)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t newline = content.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? content.size() : newline + 1;
        lines.push_back(content.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::size_t find_key_line(const std::vector<std::string_view>& lines, std::string_view key)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_key_line(lines[i], key)) return i;
    }
    return lines.size();
}

// Keys whose line a new key follows, first found wins; others go last.
std::span<const std::string_view> anchors_for(std::string_view key)
{
    static constexpr std::string_view status[] = {"status"};
    static constexpr std::string_view verified[] = {"fix", "status"};
    static constexpr std::string_view approved[] = {"verified", "fix", "implementation", "done", "status"};
    static constexpr std::string_view approved_on[] = {"approved", "status"};
    if (key == "implementation" || key == "fix" || key == "done") return status;
    if (key == "verified") return verified;
    if (key == "approved") return approved;
    if (key == "approved-on") return approved_on;
    return {};
}

// After the anchor's line and its continuation lines, but before a blank one.
std::size_t insertion_point(const std::vector<std::string_view>& lines, std::string_view key)
{
    for (const std::string_view anchor : anchors_for(key)) {
        std::size_t at = find_key_line(lines, anchor);
        if (at == lines.size()) continue;
        ++at;
        while (at < lines.size() && is_continuation(lines[at]) && !is_blank(lines[at])) ++at;
        return at;
    }
    return lines.size();
}

void append_lines(std::string& out, const std::vector<std::string_view>& lines, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) out += lines[i];
}

// For a text without a block: the new block, then the text less a byte-order mark.
std::string with_new_block(std::string_view text, std::string_view line)
{
    const std::string_view rest = body(text);
    std::string out;
    out.reserve(rest.size() + line.size() + 10);
    out += "---\n";
    out += line;
    out += "\n---\n";
    if (!rest.empty() && rest[0] != '\n') out += '\n';
    out += rest;
    return out;
}

}  // namespace

std::string scalar(std::string_view value)
{
    if (value.empty()) return "\"\"";
    return needs_quotes(value) ? double_quoted(value) : std::string(value);
}

std::string set_raw(std::string_view text, std::string_view key, std::optional<std::string_view> line)
{
    const auto block = find(text);
    if (!block) return line ? with_new_block(text, *line) : std::string(text);

    const std::vector<std::string_view> lines =
        split_lines(text.substr(block->content_start, block->content_end - block->content_start));
    const std::size_t key_at = find_key_line(lines, key);
    if (key_at == lines.size() && !line) return std::string(text);

    // Lines [cut_from, cut_to) are replaced by the new line, if any.
    std::size_t cut_from = 0;
    std::size_t cut_to = 0;
    if (key_at < lines.size()) {
        cut_from = key_at;
        cut_to = key_at + 1;
        while (cut_to < lines.size() && is_continuation(lines[cut_to])) ++cut_to;
        while (cut_to > key_at + 1 && is_blank(lines[cut_to - 1])) --cut_to;
    } else {
        cut_from = cut_to = insertion_point(lines, key);
    }

    std::string out;
    out.reserve(text.size() + (line ? line->size() + 1 : 0));
    out += text.substr(0, block->content_start);
    append_lines(out, lines, 0, cut_from);
    if (line) {
        out += *line;
        out += '\n';
    }
    append_lines(out, lines, cut_to, lines.size());
    out += text.substr(block->content_end);
    return out;
}

std::string set_scalar(std::string_view text, std::string_view key, std::string_view value)
{
    const bool yes_no_key = key == "done" || key == "verified" || key == "approved";
    const std::string written = yes_no_key && (value == "yes" || value == "no") ? std::string(value) : scalar(value);
    return set_raw(text, key, fmt::format("{}: {}", key, written));
}

std::string set_block(std::string_view text, std::string_view key, const std::vector<std::string>& lines)
{
    if (lines.empty()) return set_raw(text, key, fmt::format("{}: []", key));
    std::string entry = fmt::format("{}:", key);
    for (const std::string& line : lines) {
        entry += '\n';
        entry += line;
    }
    return set_raw(text, key, entry);
}

std::string remove(std::string_view text, std::string_view key) { return set_raw(text, key, std::nullopt); }

}  // namespace agendo::frontmatter
