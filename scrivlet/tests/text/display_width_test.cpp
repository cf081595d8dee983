/*
 * Checks how many columns text takes up in a fixed-width layout. DisplayWidth::of adds up widths
 * per grapheme cluster, ofCharacter measures one cluster, and isWide tells which code points take
 * two columns.
 */
#include <scrivlet/display_width.h>

#include <QString>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

TEST(DisplayWidth, MeasuresGraphemeClusters)
{
    // Width belongs to the cluster, not to its code points: the family has three emoji of width 2
    // but counts 2 in total. "Tab 表 é" gives 3 + 1 + 2 + 1 + 1 = 8.
    const struct {
        const char* name;
        QString text;
        qsizetype width;
    } cases[] = {
        {"ASCII", u"abc"_qs, 3},
        {"CJK", u"日本"_qs, 4},
        {"e with a combining acute", u"e\u0301"_qs, 1},
        {"a lone combining acute", u"\u0301"_qs, 0},
        {"zero-width space", u"\u200B"_qs, 0},
        {"family joined with ZWJ", u"👨\u200D👩\u200D👧"_qs, 2},
        {"text-style smiley with the emoji selector", u"☺\uFE0F"_qs, 2},
        {"text-style smiley alone", u"☺"_qs, 1},
        {"emoji presentation", u"🙂"_qs, 2},
        {"emoji outside the wide ranges", u"🚀"_qs, 2},
        {"Hangul syllables", u"한국"_qs, 4},
        {"fullwidth letter", u"Ａ"_qs, 2},
        {"U+303F is narrow", u"\u303F"_qs, 1},
        {"plane-2 ideograph", u"𠀀"_qs, 2},
        {"enclosing mark alone", u"\u20DD"_qs, 0},
        {"CR LF is one character", u"a\r\nb"_qs, 3},
        {"mixed", u"Tab 表 é"_qs, 8},
        {"empty", u""_qs, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayWidth::of(c.text), c.width) << c.name;
}

TEST(DisplayWidth, WideRangesAreInclusive)
{
    // Each range is probed at its last member and the code point after it, where an off-by-one
    // error would show.
    EXPECT_TRUE(DisplayWidth::isWide(0x1100));
    EXPECT_TRUE(DisplayWidth::isWide(0x115F));
    EXPECT_FALSE(DisplayWidth::isWide(0x1160));
    EXPECT_TRUE(DisplayWidth::isWide(0x303E));
    EXPECT_FALSE(DisplayWidth::isWide(0x303F));
    EXPECT_TRUE(DisplayWidth::isWide(0x3FFFD));
    EXPECT_FALSE(DisplayWidth::isWide(0x3FFFE));
    EXPECT_FALSE(DisplayWidth::isWide(u'a'));
}

TEST(DisplayWidth, OneCharacter)
{
    // An empty string and a lone joiner take no column, so callers must not assume a width of at
    // least 1.
    EXPECT_EQ(DisplayWidth::ofCharacter(u""), 0);
    EXPECT_EQ(DisplayWidth::ofCharacter(u"\u200D"), 0);
    EXPECT_EQ(DisplayWidth::ofCharacter(u"x"), 1);
    EXPECT_EQ(DisplayWidth::ofCharacter(u"表"), 2);
}

}  // namespace
}  // namespace scrivlet
