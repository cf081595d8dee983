#include "html/img_tag.h"
#include "text/unicode_regex.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace scrivlet::html {
namespace {

// The patterns the scanner replaces: slow on hostile text, obviously right on small text.
const Regex& inlineDisplayPattern()
{
    static const Regex regex(u"<img\\s[^>]*?src\\s*=\\s*[\"']([^\"']+)[\"'][^>]*>", Regex::CaseInsensitive);
    return regex;
}

const Regex& imageReferencesPattern()
{
    static const Regex regex(u"\\G<img\\s[^>]*?\\bsrc\\s*=\\s*\"([^\"]*)\"[^>]*>", Regex::CaseInsensitive);
    return regex;
}

using Found = std::vector<std::pair<Range, Range>>;

Found scannedLeftToRight(QStringView text)
{
    Found found;
    ImgTagScanner scanner(text, ImgTagDialect::inlineDisplay);
    for (auto tag = scanner.nextTag(0); tag; tag = scanner.nextTag(tag->tag.end())) found.emplace_back(tag->tag, tag->source);
    return found;
}

Found regexLeftToRight(QStringView text)
{
    Found found;
    for (const RegexMatch& match : inlineDisplayPattern().allMatches(text)) found.emplace_back(match.range(), match.group(1));
    return found;
}

// Asked at every "<" as the image reference scanner asks, going on after each tag found.
Found scannedAtEachOpening(QStringView text)
{
    Found found;
    ImgTagScanner scanner(text, ImgTagDialect::imageReferences);
    for (qsizetype p = 0; p < text.size(); ++p) {
        if (text[p] != u'<') continue;
        if (const auto tag = scanner.tagAt(p)) {
            found.emplace_back(tag->tag, tag->source);
            p = tag->tag.end() - 1;
        }
    }
    return found;
}

Found regexAtEachOpening(QStringView text)
{
    Found found;
    RegexMatcher matcher(imageReferencesPattern());
    for (qsizetype p = 0; p < text.size(); ++p) {
        if (text[p] != u'<') continue;
        if (const auto match = matcher.matchAtStart(text.sliced(p))) {
            found.emplace_back(Range{p, match->range().length}, Range{p + match->group(1).location, match->group(1).length});
            p += match->range().length - 1;
        }
    }
    return found;
}

void expectSameAsPatterns(const QString& text)
{
    ASSERT_EQ(scannedLeftToRight(text), regexLeftToRight(text)) << text.toStdString();
    ASSERT_EQ(scannedAtEachOpening(text), regexAtEachOpening(text)) << text.toStdString();
}

TEST(ImgTagScanner, FindsTheTagsOfBothDialects)
{
    const QString text = u"x <img alt='a' src=\"p.png\" > <IMG\nSRC = 'q.png'/> <img data-src=\"r\">"_qs;
    EXPECT_EQ(scannedLeftToRight(text), (Found{{{2, 26}, {20, 5}}, {{29, 20}, {41, 5}}, {{50, 18}, {65, 1}}}));
    // Only double quotes here; "-" ends a word, so "data-src" still starts one.
    EXPECT_EQ(scannedAtEachOpening(text), (Found{{{2, 26}, {20, 5}}, {{50, 18}, {65, 1}}}));
    EXPECT_EQ(scannedAtEachOpening(u"<img datasrc=\"r\"> <img a=1\u0301src=\"s\">"_qs), Found{});
}

// Tokens chosen to hit every branch: case variants (U+017F folds to "s"), white space of
// several kinds, both quotes, ">" inside values, marks and joiners that \b looks past, and
// astral and lone surrogate code units.
TEST(ImgTagScanner, MatchesThePatternsOnGeneratedText)
{
    const QStringList tokens = {
        u"<img"_qs, u"<IMG"_qs, u"<iMg"_qs, u"<"_qs,  u" "_qs,   u"\t"_qs, u"\n"_qs,    u"\u00A0"_qs, u"\u2028"_qs,
        u"src"_qs,  u"SRC"_qs,  u"\u017Frc"_qs, u"sr"_qs, u"="_qs, u"\""_qs, u"'"_qs,   u">"_qs,     u"a"_qs,
        u"_"_qs,    u"1"_qs,    u"-"_qs,    u"alt"_qs, u"\u0301"_qs, u"\u200D"_qs, u"\u00AD"_qs, u"\u00E9"_qs,
        u"\U0001D400"_qs, u"\U0001F600"_qs, QString(QChar(0xD800)), u"data-"_qs, u"/"_qs,
        u"<img "_qs, u" src=\""_qs, u"src='"_qs, u"\">"_qs,
    };
    std::mt19937 random(1612);
    for (int round = 0; round < 100000; ++round) {
        const int count = 1 + int(random() % 16);
        QString text;
        for (int i = 0; i < count; ++i) text += tokens[random() % tokens.size()];
        expectSameAsPatterns(text);
        if (HasFatalFailure()) return;
    }
}

// Every BMP code unit where white space is read and right before "src", where \b looks.
TEST(ImgTagScanner, MatchesThePatternsForEveryCodeUnit)
{
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QString unit = QString(QChar(char16_t(c)));
        for (const QString& text : {u"<img"_qs + unit + u"src=\"a\">"_qs, u"<img x"_qs + unit + u"src=\"a\">"_qs,
                                    u"<img x"_qs + unit + u"\u0301src='a'>"_qs, u"<img src"_qs + unit + u"=\"a\">"_qs}) {
            expectSameAsPatterns(text);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace scrivlet::html
