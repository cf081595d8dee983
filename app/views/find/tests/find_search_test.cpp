/*
 * Checks the search functions on plain strings, without a model or an editor. Most tests are
 * tables: a pattern is built from a query and its options, then run over a text, and the ranges or
 * the replaced text are compared. Ranges are a start and a length in UTF-16 units.
 */
#include "views/find/find_search.h"

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

using scrivlet::Range;

TEST(FindSearch, MatchesFollowTheOptions)
{
    struct Case {
        const char16_t* text;
        const char16_t* query;
        FindOptions options;
        std::vector<Range> matches;
    };
    // In the first case the "cat" inside "concat", at 7, is no whole word and is left out. "a*"
    // also matches the empty string around each "b" of "baaab", but only the non-empty run at 1 is
    // reported. "^y$" matches per line, not just at the ends of the text.
    const Case cases[] = {
        {u"cat concat cat.", u"cat", {.wholeWord = true}, {{0, 3}, {11, 3}}},
        // The alternation stays inside the word boundaries.
        {u"cat dog catalog hotdog", u"cat|dog", {.wholeWord = true, .useRegex = true}, {{0, 3}, {4, 3}}},
        {u"Cat cat", u"cat", {.matchCase = true}, {{4, 3}}},
        {u"Cat cat", u"cat", {}, {{0, 3}, {4, 3}}},
        {u"ÜBER über", u"über", {}, {{0, 4}, {5, 4}}},
        {u"a.b axb", u"a.b", {}, {{0, 3}}},
        {u"a.b axb", u"a.b", {.useRegex = true}, {{0, 3}, {4, 3}}},
        {u"(x) $1", u"$1", {}, {{4, 2}}},
        {u"baaab", u"a*", {.useRegex = true}, {{1, 3}}},
        {u"x\ny\ny", u"^y$", {.useRegex = true}, {{2, 1}, {4, 1}}},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(findMatchesIn(findPattern(QString::fromUtf16(c.query), c.options), text), c.matches)
            << text.toStdString();
    }
}

TEST(FindSearch, BadPatternsAndBlankSearchTextsFindNothing)
{
    QRegularExpression broken = findPattern(QStringLiteral("(a"), {.useRegex = true});
    EXPECT_FALSE(broken.isValid());
    // The text holds "(a" literally, so an empty result shows that a broken pattern doesn't fall
    // back to a literal search.
    EXPECT_TRUE(findMatchesIn(broken, QStringLiteral("(a")).empty());
    EXPECT_FALSE(searchTextPattern(QStringLiteral(" \t ")).has_value());
    // The blanks around the word are dropped: the first match is followed by a comma, which "ZEBRA
    // " with its blank would miss.
    std::optional<QRegularExpression> word = searchTextPattern(QStringLiteral("  ZEBRA "));
    ASSERT_TRUE(word);
    EXPECT_EQ(findMatchesIn(*word, QStringLiteral("a zebra, Zebra.")), (std::vector<Range>{{2, 5}, {9, 5}}));
}

TEST(FindSearch, TemplatesExpandGroupsAndEscapes)
{
    QRegularExpression pattern(QStringLiteral("(\\w+)@(\\w+)"));
    QRegularExpressionMatch match = pattern.match(QStringLiteral("ann@host"));
    // The pattern has two groups, so "$12" is group 1 followed by a "2", giving "ann2", while "$9"
    // names no group and vanishes. A "$" without digits after it stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"$2 for $1", "host for ann"}, {"\\$1", "$1"},   {"\\\\", "\\"},   {"$0!", "ann@host!"},
        {"$12", "ann2"},               {"$9", ""},        {"cost $", "cost $"}, {"$x", "$x"},
    };
    for (const auto& [replacementTemplate, expected] : cases)
        EXPECT_EQ(expandTemplate(QString::fromUtf8(replacementTemplate), match), QString::fromUtf8(expected))
            << replacementTemplate;
}

TEST(FindSearch, ReplacingEveryMatchTakesEmptyOnesAndLiterals)
{
    QRegularExpression starred = findPattern(QStringLiteral("a*"), {.useRegex = true});
    // The matches are the empty one before the first "b", "aa", the empty one after it and the
    // empty one at the end: four dashes around two letters.
    EXPECT_EQ(replaceEveryMatch(starred, QStringLiteral("baab"), QStringLiteral("-"), false), QStringLiteral("-b--b-"));
    QRegularExpression word = findPattern(QStringLiteral("(b)"), {.useRegex = true});
    EXPECT_EQ(replaceEveryMatch(word, QStringLiteral("abc"), QStringLiteral("[$1]"), false), QStringLiteral("a[b]c"));
    // As a literal, neither "$1" nor the backslash has a meaning, and both reach the text.
    EXPECT_EQ(replaceEveryMatch(word, QStringLiteral("abc"), QStringLiteral("$1\\"), true), QStringLiteral("a$1\\c"));
    EXPECT_EQ(replaceEveryMatch(word, QStringLiteral("xyz"), QStringLiteral("q"), false), QStringLiteral("xyz"));
}

}  // namespace
}  // namespace agendo::ui
