/*
 * Checks which link lies at a given position in a text and whether a target may be opened outside
 * the app. Finding covers Markdown links and images, autolinks in angle brackets and bare URLs,
 * and yields the target, the range and an image flag. Deciding what counts as external is a
 * separate step that works on the target alone.
 */
#include <scrivlet/link_finder.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace LinkFinder {
// Lives in the namespace of Link because GoogleTest looks for it there.
inline void PrintTo(const Link& link, std::ostream* os)
{
    *os << "Link{\"" << link.target.toStdString() << "\", ";
    scrivlet::PrintTo(link.range, os);
    *os << (link.isImage ? ", image}" : "}");
}
}  // namespace LinkFinder

namespace {

using LinkFinder::Link;

TEST(LinkFinder, MarkdownLinkCoversItsWholeRange)
{
    const QString text = u"See [docs](guide.md) now"_qs;
    // The link starts at 4 and is 16 units long, so 19, its closing parenthesis, is the last
    // position that counts.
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
    // The scheme is recognised in any case and kept as typed.
    EXPECT_EQ(LinkFinder::externalURL(u"MAILTO:someone"), QUrl(u"MAILTO:someone"_qs));
    EXPECT_EQ(LinkFinder::externalURL(u"https://a.org/x?q=1#f"), QUrl(u"https://a.org/x?q=1#f"_qs));
    // Text that does not parse as written is percent-encoded first.
    const auto spaced = LinkFinder::externalURL(u"https://a.org/my file");
    // Stops the test on an empty result, which the next line would otherwise dereference.
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->toString(QUrl::FullyEncoded), u"https://a.org/my%20file"_qs);
}

}  // namespace
}  // namespace scrivlet
