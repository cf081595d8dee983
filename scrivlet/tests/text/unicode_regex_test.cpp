/*
 * Checks the regex wrapper: Unicode classes, offsets in UTF-16 units, options, invalid patterns
 * and use from several threads. A Regex holds the compiled pattern, and a RegexMatcher made from
 * it can be reused for many searches. The last test ties the hand-written white-space check to the
 * regex engine.
 */
#include "text/unicode_regex.h"
#include "text/unicode_text.h"

#include "marked_text.h"

#include <gtest/gtest.h>

#include <thread>

namespace scrivlet {
namespace {

TEST(UnicodeRegex, UnicodeClassesAndGroupsInUtf16Offsets)
{
    const Regex list(u"^(\\s*)([-*+]|\\d+[.)])(\\s+)(\\[[ xX]\\]\\s+)?");
    ASSERT_TRUE(list.isValid());
    // \s takes any Unicode white space, \d any decimal digit.
    const auto match = list.firstMatch(u"\u3000٣.\u00A0item");
    // The match covers the ideographic space, the Arabic digit, the dot and the no-break space:
    // four units. The optional group 4 took no part, and group 9 does not exist; both report
    // location -1.
    ASSERT_TRUE(match);
    EXPECT_EQ(match->range(), (Range{0, 4}));
    EXPECT_EQ(match->group(2), (Range{1, 2}));
    EXPECT_FALSE(match->tookPart(4));
    EXPECT_EQ(match->group(4), (Range{-1, 0}));
    EXPECT_EQ(match->group(9), (Range{-1, 0}));
    // ^ anchors at the start of the subject only.
    EXPECT_FALSE(list.firstMatch(u"x\n- a"));
}

TEST(UnicodeRegex, AllMatchesCountUtf16Units)
{
    const Regex footnote(u"\\[\\^(\\d+)\\]");
    // The emoji takes two units, so the first digit is at 4 rather than 3. "[^x]" has no digit and
    // is skipped.
    const auto matches = footnote.allMatches(u"😀[^1] and [^x] [^22]");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].group(1), (Range{4, 1}));
    EXPECT_EQ(matches[1].group(1), (Range{18, 2}));
}

TEST(UnicodeRegex, OptionsAndInvalidPatterns)
{
    EXPECT_TRUE(Regex(u"<BODY>", Regex::CaseInsensitive).firstMatch(u"x<body>"));
    EXPECT_FALSE(Regex(u"a.b").firstMatch(u"a\nb"));
    EXPECT_TRUE(Regex(u"a.b", Regex::DotMatchesLineSeparators).firstMatch(u"a\nb"));
    EXPECT_TRUE(Regex(u"^b", Regex::AnchorsMatchLines).firstMatch(u"a\nb"));
    // A bad pattern does not throw. The object reports itself invalid and finds nothing.
    const Regex broken(u"(unclosed");
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.firstMatch(u"(unclosed"));
    EXPECT_TRUE(broken.allMatches(u"(unclosed").empty());
}

TEST(UnicodeRegex, OneCompiledPatternServesManyThreads)
{
    static const Regex word(u"\\b\\w+\\b");
    const QString text = u"alpha beta gamma delta"_qs;
    std::vector<std::thread> threads;
    std::atomic<int> total = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Threads share the const Regex, but each needs its own matcher, which holds the state
            // of a search.
            RegexMatcher matcher(word);
            for (int i = 0; i < 200; ++i) total += int(matcher.allMatches(text).size());
        });
    }
    // Joining comes before total is read and before the locals captured by reference go away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(total, 4 * 200 * 4);
}

}  // namespace
}  // namespace scrivlet

namespace scrivlet {
namespace {

// The hand-written scanners rely on isRegexWhiteSpace being exactly what \s matches.
TEST(UnicodeRegex, RegexWhiteSpaceAgreesWithBackslashS)
{
    const Regex space(u"^\\s$");
    RegexMatcher matcher(space);
    // The counter is wider than 16 bits so that it can reach 0x10000 and end the loop. Surrogates
    // are skipped because a single one is not a character.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const char16_t unit = char16_t(c);
        ASSERT_EQ(text::isRegexWhiteSpace(c), matcher.firstMatch(QStringView(&unit, 1)).has_value()) << unsigned(c);
    }
}

}  // namespace
}  // namespace scrivlet
