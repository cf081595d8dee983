/*
 * Trims and changes the case of UTF-8 text, either by ASCII letters alone or through ICU. The
 * ASCII functions rewrite single bytes and leave those of 0x80 and above as they are, so
 * multi-byte characters survive and lengths stay the same. Trimming narrows a view without
 * copying, while the case functions return new strings.
 */
#include "base/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace agendo::text {
namespace {

// ICU's U8 macros take int32_t offsets: texts beyond 2 GiB are not trimmed past that.
int32_t clamp_length(std::string_view s)
{
    return static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
}

}  // namespace

// The result points into the storage of `s`, which must outlive it.
std::string_view trim(std::string_view s)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t length = clamp_length(s);
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // A malformed sequence decodes to a negative value and ends the trimming, so broken bytes
        // are kept.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return s.substr(begin, end - begin);
}

std::string ascii_lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return out;
}

std::string ascii_upper(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    return out;
}

bool iequals_ascii(std::string_view a, std::string_view b)
{
    // Comparing sizes first spares two copies, as ASCII folding can't change a length.
    return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

std::string unicode_lower(std::string_view s)
{
    // Most names and titles are ASCII: no round trip through UTF-16 for them.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return ascii_lower(s);
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), clamp_length(s)));
    // The byte count can change: İ takes two bytes, its lower case three.
    unicode.toLower(icu::Locale::getRoot());
    std::string lower;
    unicode.toUTF8String(lower);
    return lower;
}

}  // namespace agendo::text
