// The line patterns, with White_Space for \s and Nd for \d:
//   task line  ^(\s*(?:[-*+]|\d+[.)])\s+)\[([ xX])\]
//   list line  ^(\s*)([-*+]|\d+[.)])(\s+)(\[[ xX]\]\s+)?(.*)$   ("." stops at "\n")
// They are matched by hand: every quantifier is followed by a character it
// can't take, so the greedy reading is the only one and no backtracking is needed.
#include "markdown/list_editing.h"

#include "markdown/fences.h"
#include "base/text.h"
#include "base/utf8.h"

#include <unicode/uchar.h>

#include <charconv>
#include <limits>

namespace agendo {
namespace {

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }
bool is_digit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

// Offset after the run of characters from `at` that satisfy `keep`.
template <typename Keep>
std::size_t skip(std::string_view line, std::size_t at, Keep keep)
{
    while (at < line.size()) {
        std::size_t next = at;
        if (!keep(utf8::next_char(line, next))) break;
        at = next;
    }
    return at;
}

struct ListLine {
    std::string_view indent;
    std::string_view marker;   // "-", "*", "+", or digits and "." or ")"
    std::string_view spacing;
    std::string_view box;      // "[ ] " and the white space after it; empty without a box
    std::string_view content;
};

// Offset after a list marker at `at`, or `at` when there is none.
std::size_t marker_end(std::string_view line, std::size_t at)
{
    if (at < line.size() && (line[at] == '-' || line[at] == '*' || line[at] == '+')) return at + 1;
    const std::size_t digits_end = skip(line, at, is_digit);
    if (digits_end > at && digits_end < line.size() && (line[digits_end] == '.' || line[digits_end] == ')')) {
        return digits_end + 1;
    }
    return at;
}

// Offset after "[ ]", "[x]" or "[X]" at `at`, or `at` when there is no box.
std::size_t box_end(std::string_view line, std::size_t at)
{
    const std::string_view rest = line.substr(at);
    if (rest.size() >= 3 && rest[0] == '[' && (rest[1] == ' ' || rest[1] == 'x' || rest[1] == 'X') && rest[2] == ']') {
        return at + 3;
    }
    return at;
}

std::optional<ListLine> match_list_line(std::string_view line)
{
    const std::size_t indent_end = skip(line, 0, is_white_space);
    const std::size_t marker_stop = marker_end(line, indent_end);
    if (marker_stop == indent_end) return std::nullopt;
    const std::size_t spacing_end = skip(line, marker_stop, is_white_space);
    if (spacing_end == marker_stop) return std::nullopt;
    std::size_t content_start = spacing_end;
    if (const std::size_t box_stop = box_end(line, spacing_end); box_stop > spacing_end) {
        const std::size_t box_spacing_end = skip(line, box_stop, is_white_space);
        if (box_spacing_end > box_stop) content_start = box_spacing_end;
    }
    if (line.find('\n', content_start) != std::string_view::npos) return std::nullopt;
    return ListLine{line.substr(0, indent_end), line.substr(indent_end, marker_stop - indent_end),
                    line.substr(marker_stop, spacing_end - marker_stop),
                    line.substr(spacing_end, content_start - spacing_end), line.substr(content_start)};
}

// "7." → "8.", "09)" → "10)"; a number beyond 64 bits or with non-ASCII digits counts as 0.
std::string next_marker(std::string_view marker)
{
    if (marker.size() == 1 && (marker[0] == '-' || marker[0] == '*' || marker[0] == '+')) return std::string(marker);
    const std::string_view digits = marker.substr(0, marker.size() - 1);
    const char delimiter = marker.back();
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) number = 0;
    // The largest number has no 64-bit successor; its decimal one is written out.
    if (number == std::numeric_limits<std::uint64_t>::max()) return std::string("18446744073709551616") + delimiter;
    return std::to_string(number + 1) + delimiter;
}

}  // namespace

std::optional<std::string> list_continuation(std::string_view line)
{
    const auto list = match_list_line(line);
    if (!list) return std::nullopt;
    if (text::trim(list->content).empty()) return std::string();
    std::string next(list->indent);
    next += next_marker(list->marker);
    next += list->spacing;
    if (!list->box.empty()) next += "[ ] ";
    return next;
}

std::optional<std::string> toggle_task_line(std::string_view line)
{
    const std::size_t indent_end = skip(line, 0, is_white_space);
    const std::size_t marker_stop = marker_end(line, indent_end);
    if (marker_stop == indent_end) return std::nullopt;
    const std::size_t spacing_end = skip(line, marker_stop, is_white_space);
    if (spacing_end == marker_stop || box_end(line, spacing_end) == spacing_end) return std::nullopt;
    std::string toggled(line);
    toggled[spacing_end + 1] = line[spacing_end + 1] == ' ' ? 'x' : ' ';
    return toggled;
}

std::string toggle_task_in_text(std::string_view text, std::uint32_t index)
{
    std::string out;
    out.reserve(text.size());
    fences::FenceTracker fences;
    std::uint32_t boxes = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        const std::string_view line = text.substr(start, end - start);
        const std::size_t content_length = line.find_last_not_of("\r\n") + 1;  // npos + 1 == 0
        const std::string_view content = line.substr(0, content_length);
        start = end;
        if (!fences.is_code_line(content)) {
            if (auto toggled = toggle_task_line(content)) {
                if (boxes++ == index) {
                    out += *toggled;
                    out += line.substr(content_length);
                    out += text.substr(start);
                    return out;
                }
            }
        }
        out += line;
    }
    return out;
}

}  // namespace agendo
