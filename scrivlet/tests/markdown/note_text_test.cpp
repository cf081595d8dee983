/*
 * Checks how a note is cut into flagged lines, reduced to running prose, and broken into folded
 * words, along with the test for CJK characters. Results are compared exactly, spaces included,
 * since removed pieces leave a space behind. Several inputs hold combining marks or characters
 * outside the basic plane, where working on single UTF-16 units would give other answers.
 */
#include <scrivlet/note_text.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

TEST(NoteText, LinesFlagCodeAndFrontMatter)
{
    // The three lists run side by side: the text of each line, whether it belongs to a code block,
    // and whether it belongs to front matter. Fences and delimiters carry the flag of what they
    // enclose.
    EXPECT_EQ(NoteText::lines(u"a\r\nb"), (NoteText::Lines{{u"a"_qs, u"b"_qs}, {false, false}, {false, false}}));
    EXPECT_EQ(NoteText::lines(u"---\nk: v\n---\ntext"),
              (NoteText::Lines{{u"---"_qs, u"k: v"_qs, u"---"_qs, u"text"_qs},
                               {false, false, false, false},
                               {true, true, true, false}}));
    // All CRs before an LF go, not just one, and the final LF leaves an empty last line that is
    // outside the block.
    EXPECT_EQ(NoteText::lines(u"x\n```\ncode\r\r\n```\n"),
              (NoteText::Lines{{u"x"_qs, u"```"_qs, u"code"_qs, u"```"_qs, u""_qs},
                               {false, true, true, true, false},
                               {false, false, false, false, false}}));
}

TEST(NoteText, ProseKeepsOnlyRunningText)
{
    EXPECT_EQ(NoteText::prose(u"---\ntitle: x\n---\n```\ncode\n```\nUse `x` here"), u"Use   here"_qs);
    EXPECT_EQ(NoteText::prose(u"a <!-- one\ntwo --> b"), u"a   b"_qs);
    EXPECT_EQ(NoteText::prose(u"mail mailto:me@example.com or https://x.org/a(b) and www.y.z."),
              u"mail   or  (b) and  "_qs);
    EXPECT_EQ(NoteText::prose(u""), u""_qs);
}

TEST(NoteText, RemovingCodeSpans)
{
    // A span closes at the next run of exactly as many backticks, and the whole of it becomes one
    // space, so "a ``x ` y`` b" ends up with three spaces between its letters.
    const std::pair<QString, QString> cases[] = {
        {u"a ``x ` y`` b"_qs, u"a   b"_qs},
        {u"a ` b"_qs, u"a ` b"_qs},
        {u"```"_qs, u"```"_qs},
        {u"no ticks"_qs, u"no ticks"_qs},
        // An unmatched opening run stays and later backticks still open spans.
        {u"`` a `b` c"_qs, u"`` a   c"_qs},
        {u"`a` and `b`"_qs, u"  and  "_qs},
        // Runs of other lengths are passed over as a whole.
        {u"`a``b`c"_qs, u" c"_qs},
        // A backtick carrying a combining mark is not a backtick.
        {u"`a`\u0301 b"_qs, u"`a`\u0301 b"_qs},
        {u"`a`\u0301 b`"_qs, u" "_qs},
        {u"x`"_qs, u"x`"_qs},
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(NoteText::removingCodeSpans(input), output) << input.toStdString();
}

TEST(NoteText, FoldAndWords)
{
    EXPECT_EQ(NoteText::fold(u"Éclair"), u"eclair"_qs);
    EXPECT_EQ(NoteText::fold(u"ＡＢ"), u"ab"_qs);
    EXPECT_EQ(NoteText::fold(u"E\u0301COLE Straße"), u"ecole strasse"_qs);
    // The half-width letter becomes full-width, and its separate voicing mark is dropped just as
    // an accent is.
    EXPECT_EQ(NoteText::fold(u"ｶﾞ"), u"カ"_qs);
    EXPECT_EQ(NoteText::words(u"Don't stop-me now"), (QStringList{u"don"_qs, u"t"_qs, u"stop"_qs, u"me"_qs, u"now"_qs}));
    EXPECT_EQ(NoteText::words(u"café"), QStringList{u"cafe"_qs});
    EXPECT_EQ(NoteText::words(u"  ,; "), QStringList{});
    // Words are split but not folded by compatibility alone: the superscript stays in "x²", and
    // the "+" separates. The Japanese text, which has no spaces, stays one word.
    EXPECT_EQ(NoteText::words(u"x²+ⅻ 日本"), (QStringList{u"x²"_qs, u"ⅻ"_qs, u"日本"_qs}));
}

TEST(NoteText, ContainsCJK)
{
    EXPECT_FALSE(NoteText::containsCJK(u"abc"));
    EXPECT_FALSE(NoteText::containsCJK(u"😀 é"));
    // The last character lies outside the basic plane and takes two UTF-16 units, so it is
    // recognised only if the pair is read as one. The emoji above shows that a surrogate pair
    // alone is not enough.
    for (const char16_t* text : {u"aか", u"한", u"x中y", u"𠀀"}) EXPECT_TRUE(NoteText::containsCJK(text));
}

}  // namespace
}  // namespace scrivlet
