// The slow, obviously right UTF-16 length that the core's byte→UTF-16
// conversions are checked against: ICU converts the bytes with U+FFFD for
// each maximal broken subsequence, as the core's lossy reading does, and the
// result is counted. Independent of base/utf8 by construction.
#pragma once

#include <unicode/utf8.h>
#include <unicode/ustring.h>

#include <cstddef>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::test {

inline std::size_t utf16_reference_length(std::string_view bytes)
{
    if (bytes.empty()) return 0;
    std::u16string units(bytes.size() * 2, u'\0');  // each byte makes at most two units
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, bytes.data(),
                         static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU could not convert: ") + u_errorName(status));
    return static_cast<std::size_t>(length);
}

// For each byte offset (and the end), whether a character starts there as
// ICU steps through the bytes, a broken sequence being one character.
inline std::vector<bool> character_starts(std::string_view bytes)
{
    std::vector<bool> starts(bytes.size() + 1, false);
    starts[0] = true;
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes.data(), at, length, c);
        starts[static_cast<std::size_t>(at)] = true;
    }
    return starts;
}

// A random mix of one- to four-byte characters, a real U+FFFD and broken
// sequences (cut characters, stray continuation bytes, surrogates, overlongs);
// `valid_only` leaves the broken ones out.
inline std::string mixed_text(std::mt19937& random, std::size_t pieces, bool valid_only = false)
{
    static const std::string_view valid[] = {"a", " ", "\n", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"};
    static const std::string_view broken[] = {"\xC3", "\xE4\xB8", "\xF0\x9F\x98", "\x80", "\xBF\xBF",
                                              "\xED\xA0\x80", "\xC0\xAF", "\xFF", "\xF4\x90\x80\x80"};
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) {
        const bool pick_broken = !valid_only && random() % 4 == 0;
        text += pick_broken ? broken[random() % std::size(broken)] : valid[random() % std::size(valid)];
    }
    return text;
}

}  // namespace agendo::test
