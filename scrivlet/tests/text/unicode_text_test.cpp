/*
 * Checks the low-level text helpers: character classes, line ranges, clamping, grapheme clusters,
 * case mapping and decimal parsing. Positions and lengths are in UTF-16 units, and a Range is a
 * location followed by a length. The tests concentrate on places where a position could split a
 * surrogate pair, a CR LF or a cluster.
 */
#include "text/unicode_text.h"

#include "marked_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace scrivlet::text {
namespace {

TEST(UnicodeText, WhiteSpaceIsSpaceSeparatorsAndTab)
{
    for (char32_t c : {U' ', U'\t', U'\u00A0', U'\u2003', U'\u3000'}) EXPECT_TRUE(isWhiteSpace(c)) << unsigned(c);
    // Line breaks are deliberately not white space here, so trimmed keeps them and isBlank rejects
    // a string with a CR.
    for (char32_t c : {U'\n', U'\r', U'\v', U'\u2028', U'x', U'\u200B'}) EXPECT_FALSE(isWhiteSpace(c)) << unsigned(c);
    for (char32_t c : {U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029'}) EXPECT_TRUE(isNewline(c));
    EXPECT_FALSE(isNewline(U' '));
    EXPECT_EQ(trimmed(u" \t\u3000a b\u00A0 "), u"a b");
    EXPECT_EQ(trimmed(u"\na\r"), u"\na\r");
    EXPECT_TRUE(isBlank(u" \t "));
    EXPECT_FALSE(isBlank(u" \r"));
}

TEST(UnicodeText, LineRangeFollowsEveryPlatformLineBreak)
{
    struct Case {
        const char16_t* text;
        Range range;
        Range lines;
    };
    // A line includes its terminator. In "abc\ndef\n" position 8 is after the last LF and so lies
    // on an empty line of its own, while position 5 gives {4, 4}, LF included.
    const Case cases[] = {
        {u"abc\ndef", {5, 0}, {4, 3}},
        {u"abc\ndef\n", {8, 0}, {8, 0}},
        {u"abc\ndef\n", {5, 0}, {4, 4}},
        {u"abc\ndef", {0, 4}, {0, 4}},         // a range ending in a line feed stays on its line
        {u"abc\ndef", {2, 3}, {0, 7}},
        {u"ab\r\ncd", {3, 0}, {0, 4}},         // between CR and LF: the line the pair ends
        {u"ab\r\ncd", {1, 2}, {0, 4}},         // ending on the CR takes the LF too
        {u"a\rb\u2028c\u0085d\u2029e", {2, 0}, {2, 2}},
        {u"a\rb\u2028c\u0085d\u2029e", {4, 0}, {4, 2}},
        {u"a\rb\u2028c\u0085d\u2029e", {8, 0}, {8, 1}},
        {u"a\vb\fc", {3, 0}, {0, 5}},          // vertical tab and form feed end no line
        {u"", {0, 0}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineRange(c.text, c.range), c.lines) << QString::fromUtf16(c.text).toStdString();
}

TEST(UnicodeText, ClampingKeepsSurrogatePairsWhole)
{
    const QString text = u"a😀b"_qs;  // the emoji is units 1 and 2
    EXPECT_EQ(clampedCaret(text, 2), 1);
    EXPECT_EQ(clampedCaret(text, 3), 3);
    EXPECT_EQ(clampedCaret(text, -4), 0);
    EXPECT_EQ(clampedCaret(text, 99), 4);
    // A start inside the pair moves back and an end inside it moves forward, so the range grows to
    // take in the emoji. An empty range stays empty instead of selecting it.
    EXPECT_EQ(clampedRange(text, {2, 0}), (Range{1, 0}));
    EXPECT_EQ(clampedRange(text, {2, 1}), (Range{1, 2}));
    EXPECT_EQ(clampedRange(text, {0, 2}), (Range{0, 3}));
    EXPECT_EQ(clampedRange(text, {3, 50}), (Range{3, 1}));
    EXPECT_EQ(clampedRange(text, {-3, -1}), (Range{0, 0}));
    // Adding length to this location would overflow, so the location has to be clamped before the
    // end is worked out.
    EXPECT_EQ(clampedRange(text, {std::numeric_limits<qsizetype>::max(), 1}), (Range{4, 0}));
}

TEST(UnicodeText, GraphemeClusters)
{
    const QString text = u"e\u0301😀👍🏽\r\n🇩🇪x"_qs;
    std::vector<Range> clusters;
    Graphemes graphemes(text);
    while (auto cluster = graphemes.next()) clusters.push_back(*cluster);
    // The thumb with its skin tone and the flag are two surrogate pairs each, hence four units; CR
    // LF is one cluster.
    EXPECT_EQ(clusters, (std::vector<Range>{{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 4}, {14, 1}}));
    EXPECT_EQ(graphemeCount(text), 6);
    EXPECT_EQ(graphemeCount(u""), 0);
    // Two clusters of two units come first, so the offset is 4. A count past the end gives the
    // text size.
    EXPECT_EQ(graphemeOffset(text, 2), 4);
    EXPECT_EQ(graphemeOffset(text, 60), text.size());
    EXPECT_FALSE(isGraphemeBoundary(text, 1));
    EXPECT_TRUE(isGraphemeBoundary(text, 2));
    EXPECT_TRUE(isGraphemeBoundary(text, 0));
    EXPECT_TRUE(isGraphemeBoundary(text, text.size()));
}

TEST(UnicodeText, FullCaseMappingWithoutLocale)
{
    // Case mapping can change the length: ß becomes SS, and İ becomes i plus a combining dot. The
    // last Σ of a word turns into ς, so the mapping depends on context.
    EXPECT_EQ(uppercased(u"straße"), u"STRASSE");
    EXPECT_EQ(lowercased(u"İSTANBUL ΣΑΣ"), u"i\u0307stanbul σας");
    EXPECT_EQ(lowercased(u""), u"");
}

TEST(UnicodeText, ParseDecimal)
{
    EXPECT_EQ(parseDecimal(u"0"), 0);
    EXPECT_EQ(parseDecimal(u"007"), 7);
    EXPECT_EQ(parseDecimal(u"9223372036854775807"), std::numeric_limits<qint64>::max());
    // Leading zeros must not count towards overflow, so a check on length alone would wrongly
    // reject this.
    EXPECT_EQ(parseDecimal(u"00000000000000000000009223372036854775807"), std::numeric_limits<qint64>::max());
    // One above the maximum is refused rather than wrapped. Signs, non-ASCII digits and empty text
    // fail as well.
    for (const char16_t* bad : {u"", u"9223372036854775808", u"99999999999999999999999", u"-1", u"+1", u"1a", u"٣"}) {
        EXPECT_FALSE(parseDecimal(bad)) << QString::fromUtf16(bad).toStdString();
    }
}

}  // namespace
}  // namespace scrivlet::text
