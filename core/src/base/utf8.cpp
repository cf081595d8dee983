#include "base/utf8.h"

namespace agendo::utf8 {
namespace {

struct Lead {
    std::size_t length = 0;  // 0: the byte can't start a character
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
};

// Overlongs, surrogates and values past U+10FFFF are excluded through the
// second-byte range, as in the Unicode table of well-formed sequences.
Lead decode_lead(unsigned char lead)
{
    if (lead < 0x80) return {1};
    if (lead >= 0xC2 && lead <= 0xDF) return {2};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    if (lead >= 0xF1 && lead <= 0xF3) return {4};
    return {};
}

// Bytes of the well-formed part of the sequence starting at `at`: the whole
// character when it is complete and valid, else its longest valid beginning.
std::size_t scan(std::string_view bytes, std::size_t at, bool& complete)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const Lead lead = decode_lead(byte(at));
    complete = false;
    if (lead.length == 0) return 0;
    std::size_t end = at + 1;
    if (lead.length > 1) {
        if (end >= bytes.size() || byte(end) < lead.low || byte(end) > lead.high) return 1;
        ++end;
        while (end < at + lead.length && end < bytes.size() && (byte(end) & 0xC0) == 0x80) ++end;
    }
    complete = end - at == lead.length;
    return end - at;
}

}  // namespace

std::size_t valid_prefix_length(std::string_view bytes)
{
    std::size_t at = 0;
    bool complete = false;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = scan(bytes, at, complete);
        if (!complete) break;
        at += length;
    }
    return at;
}

std::string lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    bool complete = false;
    while (at < bytes.size()) {
        const std::size_t length = scan(bytes, at, complete);
        if (complete) {
            out.append(bytes.substr(at, length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        at += length > 0 ? length : 1;
    }
    return out;
}

std::size_t utf16_length(std::string_view text)
{
    std::size_t units = 0;
    std::size_t at = 0;
    bool complete = false;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++units;
            ++at;
            continue;
        }
        const std::size_t length = scan(text, at, complete);
        // A broken sequence counts as the one U+FFFD that `lossy` puts in its place;
        // a four-byte character needs a surrogate pair.
        units += complete && length == 4 ? 2 : 1;
        at += length > 0 ? length : 1;
    }
    return units;
}

char32_t next_char(std::string_view text, std::size_t& at)
{
    bool complete = false;
    const std::size_t length = scan(text, at, complete);
    if (!complete) {
        at += length > 0 ? length : 1;
        return U'\uFFFD';
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    char32_t c = length == 1 ? byte(0) : byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
    at += length;
    return c;
}

char32_t previous_char(std::string_view text, std::size_t& at)
{
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    bool complete = false;
    if (start + scan(text, start, complete) == at && complete) {
        std::size_t next = start;
        at = start;
        return next_char(text, next);
    }
    at -= 1;
    return U'\uFFFD';
}

}  // namespace agendo::utf8
