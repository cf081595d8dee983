/*
 * Compares the results of measuring, repairing and trimming byte strings, some with broken UTF-8,
 * against fixed expected values; the tests share no state.
 */
#include "text.h"
#include "utf8.h"

#include <gtest/gtest.h>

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
    // A three-byte character cut after two bytes gives one replacement, not two.
    EXPECT_EQ(utf8::lossy("a\xE2\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf8::lossy("ok"), "ok");
}

TEST(Utf8, Utf16Length)
{
    // 1 + 1 + 1 + 2 units: only the four-byte emoji needs a surrogate pair.
    EXPECT_EQ(utf8::utf16_length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 5u);
}

TEST(Text, TrimUsesUnicodeWhiteSpace)
{
    EXPECT_EQ(text::trim("\xC2\xA0 x y\t\n"), "x y");
    EXPECT_EQ(text::trim("   "), "");
    // A broken byte isn't white space, so the space behind it stays.
    EXPECT_EQ(text::trim("\xFF x"), "\xFF x");
}
