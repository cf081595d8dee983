// The id pattern \b(?:FEAT|BUG|TASK)-(?:\d{1,6}|[a-z]{2,12}-[a-z]{2,12}-[A-Z0-9]{4})\b
// with Unicode \d (Nd) and \b (between a \w and a non-\w character, \w being
// Alphabetic, marks, Nd, Pc and Join_Control), matched by hand. ICU's regex
// \b skips combining marks and its \w differs, so it isn't used here.
#include "markdown/highlight_spans.h"

#include "base/utf8.h"

#include <unicode/uchar.h>

#include <array>

namespace agendo::highlight_detail {
namespace {

bool is_word_char(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    const auto code = static_cast<UChar32>(c);
    switch (u_charType(code)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
        return true;
    default:
        return u_hasBinaryProperty(code, UCHAR_ALPHABETIC) || u_hasBinaryProperty(code, UCHAR_JOIN_CONTROL);
    }
}

bool is_digit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_code_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// `at` is a boundary after a word character: the text ends or a non-word character follows.
bool ends_word(std::string_view text, std::size_t at)
{
    return at == text.size() || !is_word_char(utf8::next_char(text, at));
}

// `at` is a boundary before a word character: the text starts or a non-word character precedes.
bool starts_word(std::string_view text, std::size_t at)
{
    return at == 0 || !is_word_char(utf8::previous_char(text, at));
}

// After "FEAT-": one to six digits.
std::size_t number_end(std::string_view text, std::size_t at)
{
    std::size_t digits = 0;
    std::size_t end = at;
    while (end < text.size() && digits <= 6) {
        std::size_t next = end;
        if (!is_digit(utf8::next_char(text, next))) break;
        end = next;
        ++digits;
    }
    return digits >= 1 && digits <= 6 && ends_word(text, end) ? end : at;
}

// 2 to 12 lower-case ASCII letters and "-".
std::size_t word_end(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && is_lower(text[end])) ++end;
    const std::size_t length = end - at;
    return length >= 2 && length <= 12 && end < text.size() && text[end] == '-' ? end + 1 : at;
}

// After "FEAT-": adjective-noun-CODE.
std::size_t name_end(std::string_view text, std::size_t at)
{
    const std::size_t noun = word_end(text, at);
    if (noun == at) return at;
    const std::size_t code = word_end(text, noun);
    if (code == noun || text.size() - code < 4) return at;
    for (std::size_t i = code; i < code + 4; ++i) {
        if (!is_code_char(text[i])) return at;
    }
    return ends_word(text, code + 4) ? code + 4 : at;
}

// End of an id starting at `at`, or `at` when none starts there.
std::size_t id_end(std::string_view text, std::size_t at)
{
    static constexpr std::array<std::string_view, 3> prefixes{"FEAT-", "BUG-", "TASK-"};
    for (const std::string_view prefix : prefixes) {
        if (!text.substr(at).starts_with(prefix)) continue;
        const std::size_t rest = at + prefix.size();
        if (const std::size_t end = number_end(text, rest); end > rest) return end;
        if (const std::size_t end = name_end(text, rest); end > rest) return end;
        return at;
    }
    return at;
}

}  // namespace

void find_item_ids(std::string_view text, std::size_t begin, std::size_t end, std::vector<RawSpan>& out)
{
    if (end <= begin) return;
    const std::string_view range = text.substr(begin, end - begin);
    std::size_t at = 0;
    while (at < range.size()) {
        const char c = range[at];
        if (c != 'F' && c != 'B' && c != 'T') {
            ++at;
            continue;
        }
        const std::size_t id_stop = id_end(range, at);
        if (id_stop > at && starts_word(range, at)) {
            out.push_back({begin + at, begin + id_stop, SpanKind::ItemId});
            at = id_stop;
        } else {
            ++at;
        }
    }
}

}  // namespace agendo::highlight_detail
