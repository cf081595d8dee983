/*
 * Checks which link, if any, covers a given offset in a text, with its target, its range and
 * whether it is an image. A plain search by regular expressions serves as the yardstick: on
 * thousands of short random texts, LinkFinder::link must agree with it at every offset. The tables
 * then pin down chosen cases of each kind of link. The last test covers which targets count as
 * external addresses and how they become a QUrl.
 */
#include <scrivlet/link_finder.h>

#include <scrivlet/image_naming.h>

#include "marked_text.h"
#include "text/unicode_regex.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace scrivlet {
namespace LinkFinder {
inline void PrintTo(const Link& link, std::ostream* os)
{
    *os << "Link{\"" << link.target.toStdString() << "\", ";
    // The function being defined hides the outer PrintTo from ordinary lookup, so the call names
    // the namespace.
    scrivlet::PrintTo(link.range, os);
    *os << (link.isImage ? ", image}" : "}");
}
}  // namespace LinkFinder

namespace {

using LinkFinder::Link;

// The search as it was, all patterns: slow on a long line of "[", obviously right on a short one.
std::optional<Link> referenceLink(QStringView text, qsizetype index)
{
    // Brackets may nest one level deep in the label and parentheses one level deep in the
    // destination, and neither part may cross an LF. Group 1 holds the "!" of an image, or is
    // empty for a link, and group 2 the raw destination.
    static const Regex markdownLink(
        u"(!?)\\[(?:[^\\[\\]\\n]|\\[[^\\]\\n]*\\])*\\]\\(([^()\\n]*(?:\\([^()\\n]*\\)[^()\\n]*)*)\\)");
    static const Regex autolink(u"<((?:https?|ftp)://[^>\\s]+|mailto:[^>\\s]+)>", Regex::CaseInsensitive);
    static const Regex bareURL(u"(?<![\\w/@.])(?:(?:https?|ftp)://|www\\.|mailto:)[^\\s<>\"'`]+", Regex::CaseInsensitive);
    // The end is exclusive: an offset just past the last character is outside the link.
    auto holds = [&](Range r) { return r.location <= index && index < r.end(); };
    auto holding = [&](const Regex& regex) -> std::optional<RegexMatch> {
        for (RegexMatch& match : regex.allMatches(text)) {
            // Matches come in text order without overlapping, so once one starts after the offset,
            // none of the rest can hold it.
            if (match.range().location > index) break;
            if (holds(match.range())) return std::move(match);
        }
        return std::nullopt;
    };
    auto slice = [&](Range r) { return text.sliced(r.location, r.length); };
    // Markdown links are tried first, so a bare URL in a destination yields the surrounding link
    // with its full range.
    if (const auto match = holding(markdownLink))
        return Link{ImageNaming::decodeMarkdownPath(slice(match->group(2))), match->range(), match->group(1).length > 0};
    if (const auto match = holding(autolink)) return Link{slice(match->group(1)).toString(), match->range(), false};
    for (const RegexMatch& match : bareURL.allMatches(text)) {
        if (match.range().location > index) break;
        QStringView url = slice(match.range());
        qsizetype opening = url.count(u'('), closing = url.count(u')');
        while (!url.isEmpty()) {
            if (QStringView(u".,;:!?*_~").contains(url.back())) {
                url.chop(1);
            } else if (url.back() == u')' && opening < closing) {
                url.chop(1);
                --closing;
            } else {
                break;
            }
        }
        const Range range{match.range().location, url.size()};
        if (url.isEmpty() || !holds(range)) continue;
        QString target = url.toString();
        // Just the target gains the scheme; the range still describes the text as written.
        if (url.startsWith(u"www.", Qt::CaseInsensitive)) target.prepend(u"https://"_qs);
        return Link{target, range, false};
    }
    return std::nullopt;
}

TEST(LinkFinder, MatchesThePatternsOnGeneratedLines)
{
    // Whole pieces of syntax are mixed with single characters so that short texts often come close
    // to a link. U+017F is the long s, which Unicode case folding equates with "s", and U+00A0 is
    // a space beyond ASCII; both sides must treat them alike.
    const QStringList tokens = {
        u"["_qs, u"]"_qs, u"("_qs, u")"_qs, u"!"_qs, u"\n"_qs, u"a"_qs, u" "_qs, u"<"_qs, u">"_qs, u"\t"_qs,
        u"\u00A0"_qs, u"http://"_qs, u"HTTPS://"_qs, u"http\u017F://"_qs, u"mailto:"_qs, u"fTp://"_qs, u"www."_qs,
        u"."_qs, u"\\"_qs, u"\""_qs, u"%20"_qs, u"\U0001F600"_qs, u"](x)"_qs, u"[a]"_qs,
    };
    // The seed is fixed and the standard defines the sequence of mt19937, so the same texts come
    // up on each run.
    std::mt19937 random(3200);
    for (int round = 0; round < 20000; ++round) {
        const int count = 1 + int(random() % 14);
        QString text;
        for (int i = 0; i < count; ++i) text += tokens[random() % tokens.size()];
        // Includes the offset just past the text, which no link can hold, and offsets within a
        // surrogate pair.
        for (qsizetype index = 0; index <= text.size(); ++index) {
            ASSERT_EQ(LinkFinder::link(text, index), referenceLink(text, index)) << text.toStdString() << " @" << index;
        }
    }
}

TEST(LinkFinder, MarkdownLinkCoversItsWholeRange)
{
    const QString text = u"See [docs](guide.md) now"_qs;
    // The bracket opens at 4 and the 16 units end at 19, so the offsets 3 and 20 tried below are
    // the nearest ones outside.
    for (qsizetype i = 4; i <= 19; ++i) EXPECT_EQ(LinkFinder::link(text, i), (Link{u"guide.md"_qs, {4, 16}, false})) << i;
    EXPECT_EQ(LinkFinder::link(text, 3), std::nullopt);
    EXPECT_EQ(LinkFinder::link(text, 20), std::nullopt);
}

TEST(LinkFinder, FindsLinksOfEachKind)
{
    struct Case {
        QString text;
        qsizetype index;
        std::optional<Link> link;
    };
    const Case cases[] = {
        {u"![alt](img/a.png)"_qs, 0, Link{u"img/a.png"_qs, {0, 17}, true}},
        {u"[a](<my file.png>)"_qs, 3, Link{u"my file.png"_qs, {0, 18}, false}},
        {u"[a](x%20y.md)"_qs, 1, Link{u"x y.md"_qs, {0, 13}, false}},
        {u"[a](x.md \"Title\")"_qs, 1, Link{u"x.md"_qs, {0, 17}, false}},
        {u"[x](a_(b).md)"_qs, 5, Link{u"a_(b).md"_qs, {0, 13}, false}},
        {u"[a [b] c](x)"_qs, 4, Link{u"x"_qs, {0, 12}, false}},
        {u"go <https://a.org/x> now"_qs, 3, Link{u"https://a.org/x"_qs, {3, 17}, false}},
        {u"go <MAILTO:me@x.org>"_qs, 19, Link{u"MAILTO:me@x.org"_qs, {3, 17}, false}},
        {u"Visit https://a.org/x. Then"_qs, 6, Link{u"https://a.org/x"_qs, {6, 15}, false}},
        {u"Visit https://a.org/x. Then"_qs, 21, std::nullopt},
        {u"(see https://a.org/x)"_qs, 10, Link{u"https://a.org/x"_qs, {5, 15}, false}},
        {u"see https://w.org/A_(b)"_qs, 22, Link{u"https://w.org/A_(b)"_qs, {4, 19}, false}},
        {u"at WWW.example.com!"_qs, 5, Link{u"https://WWW.example.com"_qs, {3, 15}, false}},
        {u"write mailto:me@x.org"_qs, 8, Link{u"mailto:me@x.org"_qs, {6, 15}, false}},
        {u"me@www.x.org and a.www.y.org"_qs, 5, std::nullopt},
        {u"a/https://x.org"_qs, 5, std::nullopt},
        // A bare URL inside a Markdown destination is that Markdown link.
        {u"[a](https://x.org/p)"_qs, 8, Link{u"https://x.org/p"_qs, {0, 20}, false}},
        // A later link on the line is found past an earlier one.
        {u"[a](b) [c](d) http://e.f"_qs, 8, Link{u"d"_qs, {7, 6}, false}},
        {u"[a](b) [c](d) http://e.f"_qs, 16, Link{u"http://e.f"_qs, {14, 10}, false}},
        {u"nothing here"_qs, 3, std::nullopt},
        {u""_qs, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkFinder::link(c.text, c.index), c.link) << c.text.toStdString() << " @" << c.index;
}

TEST(LinkFinder, ExternalURL)
{
    for (const char16_t* target : {u"guide.md", u"#intro", u"file:///tmp/x", u"www.x.org", u"javascript:alert(1)", u""})
        EXPECT_EQ(LinkFinder::externalURL(target), std::nullopt) << QString::fromUtf16(target).toStdString();
    EXPECT_EQ(LinkFinder::externalURL(u"MAILTO:someone"), QUrl(u"MAILTO:someone"_qs));
    EXPECT_EQ(LinkFinder::externalURL(u"https://a.org/x?q=1#f"), QUrl(u"https://a.org/x?q=1#f"_qs));
    // Text that does not parse as written is percent-encoded first.
    const auto spaced = LinkFinder::externalURL(u"https://a.org/my file");
    ASSERT_TRUE(spaced);
    // Compared in fully encoded form, because the default string form of a QUrl may show the space
    // decoded.
    EXPECT_EQ(spaced->toString(QUrl::FullyEncoded), u"https://a.org/my%20file"_qs);
}

}  // namespace
}  // namespace scrivlet
