/*
 * Checks the UTF-8 primitives and `trim` on characters of one to four bytes and on broken
 * sequences. Broken input is to look the same to the functions that meet it: `lossy` writes
 * U+FFFD, `utf16_length` counts that character, and the stepping functions return it. Prefixes and
 * positions are byte offsets, while `utf16_length` counts UTF-16 units.
 */
#include "base/text.h"
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace agendo;

TEST(Utf8, ValidPrefixStopsAtBrokenCharacter)
{
    struct Case { std::string bytes; std::size_t prefix; };
    const Case cases[] = {
        {"ab\xC3\xA9", 4},          // complete é
        {"ab\xC3", 2},              // é cut in half
        {"a\xFF" "b", 1},           // invalid byte
        {"\xED\xA0\x80", 0},        // surrogate
        {"\xC0\xAF", 0},            // overlong
        {"\xF0\x9F\x98\x80x", 5},   // emoji
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::valid_prefix_length(c.bytes), c.prefix) << c.bytes;
}

TEST(Utf8, LossyReplacesEachBrokenSequence)
{
    EXPECT_EQ(utf8::lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // The two bytes of a cut three-byte character give one replacement, not two.
    EXPECT_EQ(utf8::lossy("a\xE2\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf8::lossy("ok"), "ok");
}

TEST(Utf8, Utf16Length)
{
    // One unit each for a, é and €, and two for the emoji, which needs a surrogate pair: 5.
    EXPECT_EQ(utf8::utf16_length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 5u);
    // Broken sequences count as the U+FFFD of `lossy`, and nothing is read past the end.
    for (const std::string_view broken : {"\xFF", "a\xE2\x82", "\xF0\x9F\x98", "\x80\x80", "caf\xE9 ok", "\xED\xA0\x80"}) {
        SCOPED_TRACE(::testing::PrintToString(broken));
        EXPECT_EQ(utf8::utf16_length(broken), utf8::utf16_length(utf8::lossy(broken)));
    }
    // E9 counts as one U+FFFD and doesn't swallow the space after it: 3 + 1 + 3 = 7.
    EXPECT_EQ(utf8::utf16_length("caf\xE9 ok"), 7u);
}

TEST(Utf8, StepsOverCharactersBothWays)
{
    // a, é, €, 😀, a broken sequence (E2 82), "!", a stray continuation byte, a real U+FFFD.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82!\x80\xEF\xBF\xBD";
    // Each pair is a character and the byte offset after it. The broken E2 82 is one step, from 10
    // to 12.
    const std::vector<std::pair<char32_t, std::size_t>> forward = {
        {U'a', 1}, {U'\u00E9', 3}, {U'\u20AC', 6}, {U'\U0001F600', 10}, {U'\uFFFD', 12}, {U'!', 13},
        {U'\uFFFD', 14}, {U'\uFFFD', 17}};
    std::size_t at = 0;
    for (const auto& [c, next] : forward) {
        EXPECT_EQ(utf8::next_char(text, at), c);
        EXPECT_EQ(at, next);
    }
    // Starts from offset 17, where the forward walk ended. Backwards, E2 82 is taken a byte at a
    // time, 12 to 11 to 10, so there are nine steps against eight.
    const std::vector<std::pair<char32_t, std::size_t>> backward = {
        {U'\uFFFD', 14}, {U'\uFFFD', 13}, {U'!', 12}, {U'\uFFFD', 11}, {U'\uFFFD', 10}, {U'\U0001F600', 6},
        {U'\u20AC', 3}, {U'\u00E9', 1}, {U'a', 0}};
    for (const auto& [c, previous] : backward) {
        EXPECT_EQ(utf8::previous_char(text, at), c);
        EXPECT_EQ(at, previous);
    }
}

TEST(Text, TrimUsesUnicodeWhiteSpace)
{
    EXPECT_EQ(text::trim("\xC2\xA0 x y\t\n"), "x y");
    EXPECT_EQ(text::trim("   "), "");
    // An invalid byte isn't white space, so it also shields the space behind it.
    EXPECT_EQ(text::trim("\xFF x"), "\xFF x");
}
