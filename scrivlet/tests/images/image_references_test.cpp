/*
 * Checks the Markdown written for an image and the scanner that finds such references again. The
 * scanner tests come in two groups: one looks only at the paths, to show which text counts as
 * code, the other compares whole matches with their ranges. Removal builds on the same idea of a
 * reference and cuts those whose decoded path equals the given one. Ranges are a start and a
 * length in UTF-16 units.
 */
#include <scrivlet/image_references.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace ImageReferenceScanner {
// GoogleTest finds this through the namespace of Match, so it cannot move into the unnamed
// namespace below. Without it a failed comparison would not show the fields in readable form.
inline void PrintTo(const Match& m, std::ostream* os)
{
    *os << "Match{";
    // Qualified because the overload being defined hides the outer PrintTo from ordinary lookup.
    scrivlet::PrintTo(m.range, os);
    *os << ", ";
    scrivlet::PrintTo(m.destinationRange, os);
    *os << ", \"" << m.path.toStdString() << "\", \"" << m.alt.toStdString() << '"' << (m.isHTML ? ", html}" : "}");
}
}  // namespace ImageReferenceScanner

namespace {

using ImageReferenceScanner::Match;

TEST(ImageReference, LinkTemplate)
{
    EXPECT_EQ(ImageReference::linkTemplate(u"logo"), (ImageReference::LinkTemplate{u"![logo](https://)"_qs, {8, 8}}));
    EXPECT_EQ(ImageReference::linkTemplate(u""), (ImageReference::LinkTemplate{u"![](https://)"_qs, {2, 0}}));
    EXPECT_EQ(ImageReference::linkTemplate(u"a]\nb"), (ImageReference::LinkTemplate{u"![a b](https://)"_qs, {7, 8}}));
    EXPECT_EQ(ImageReference::linkTemplate(u"😀"), (ImageReference::LinkTemplate{u"![😀](https://)"_qs, {6, 8}}));
}

// The block brings its own line breaks on both sides. A "]" is removed from the alt text, where it
// would end the label early, but stays in the path, which must still name the file.
TEST(ImageReference, Block)
{
    EXPECT_EQ(ImageReference::block(u"my shot.png", u"assets/my shot.png", ImagePathStyle::AngleBrackets),
              u"\n![my shot.png](<assets/my shot.png>)\n"_qs);
    EXPECT_EQ(ImageReference::block(u"a]b.png", u"a]b.png", ImagePathStyle::UrlEncoded), u"\n![ab.png](a]b.png)\n"_qs);
}

// The paths found, in order.
QStringList paths(QStringView text)
{
    QStringList out;
    // Ranges are left out so that the cases about code need to state only what is found.
    for (const Match& m : ImageReferenceScanner::matches(text)) out << m.path;
    return out;
}

TEST(ImageReferenceScanner, SkipsCode)
{
    struct Case {
        const char* name;
        QString text;
        QStringList paths;
    };
    // The name in.png marks an image that must never be found. In the unclosed fence y.png is
    // hidden too, since three tildes cannot close a fence opened with four. Four spaces make code
    // after a blank line, but after a line of text they only continue the paragraph.
    const Case cases[] = {
        {"backtick fence", u"```\n![a](in.png)\n```\n![a](out.png)"_qs, {u"out.png"_qs}},
        {"tilde fence", u"~~~\n![a](in.png)\n~~~"_qs, {}},
        {"four backticks are not closed by three", u"````\n```\n![a](in.png)\n````\n![a](out.png)"_qs, {u"out.png"_qs}},
        {"a fence whose info holds a backtick is text", u"``` a`b ![a](x.png)\n![b](y.png)"_qs, {u"x.png"_qs, u"y.png"_qs}},
        {"an unclosed fence runs to the end", u"![a](x.png)\n~~~~\n![b](y.png)\n~~~"_qs, {u"x.png"_qs}},
        {"a closing fence needs only blanks after it", u"```\n``` x\n![a](in.png)\n```  \t\n![b](y.png)"_qs,
         {u"y.png"_qs}},
        {"indented code after a blank line", u"text\n\n    ![a](in.png)"_qs, {}},
        {"indented line continuing a paragraph", u"text\n    ![a](x.png)"_qs, {u"x.png"_qs}},
        {"a tab-indented line on its own", u"\t![a](in.png)\n\n   ![b](y.png)"_qs, {u"y.png"_qs}},
        {"single-backtick code span", u"`![a](in.png)` ![b](y.png)"_qs, {u"y.png"_qs}},
        {"double backticks holding a single one", u"`` ` ![a](in.png) `` ![b](y.png)"_qs, {u"y.png"_qs}},
        {"a lone backtick hides nothing", u"a ` ![a](x.png)"_qs, {u"x.png"_qs}},
        {"an escaped bang starts no image", u"\\![a](in.png) !\\[b](in.png)"_qs, {}},
        {"a code span across lines of a paragraph", u"`a\n![x](in.png)` b"_qs, {}},
        {"references inside HTML comments are found", u"<!-- ![a](x.png) -->"_qs, {u"x.png"_qs}},
        {"CR line breaks end lines", u"```\r![a](in.png)\r```\r![b](y.png)"_qs, {u"y.png"_qs}},
        {"empty text", u""_qs, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(paths(c.text), c.paths) << c.name;
}

TEST(ImageReferenceScanner, ReadsMarkdownAndHTMLReferences)
{
    struct Case {
        QString text;
        std::vector<Match> matches;
    };
    // Each match lists the whole range, the destination range, the path, the alt text and whether
    // it is HTML. The destination range covers the raw text: {10, 9} is "x%20y.png" although the
    // path is decoded, and {5, 13} includes the angle brackets. A title belongs to the whole range
    // only. Alt text keeps its backslashes and may span a line break but not a blank line. HTML
    // sources count only in double quotes.
    const Case cases[] = {
        {u"<IMG SRC=\"x%20y.png\" ALT=\"cap\">"_qs, {{{0, 31}, {10, 9}, u"x y.png"_qs, u"cap"_qs, true}}},
        {u"<img src=x.png> <img src='x.png'>"_qs, {}},
        {u"<img\nsrc=\"a.png\">"_qs, {{{0, 17}, {10, 5}, u"a.png"_qs, u""_qs, true}}},
        {u"<img src=\"100%.png\">"_qs, {{{0, 20}, {10, 8}, u"100%.png"_qs, u""_qs, true}}},
        {u"![a](<my file.png>)"_qs, {{{0, 19}, {5, 13}, u"my file.png"_qs, u"a"_qs, false}}},
        {u"![a](x.png \"t\")"_qs, {{{0, 15}, {5, 5}, u"x.png"_qs, u"a"_qs, false}}},
        {u"![a](x.png 't)')"_qs, {{{0, 16}, {5, 5}, u"x.png"_qs, u"a"_qs, false}}},
        {u"![a](x.png"_qs, {}},
        {u"![a](<my\nfile.png>)"_qs, {}},
        {u"![a](  x.png)"_qs, {{{0, 13}, {7, 5}, u"x.png"_qs, u"a"_qs, false}}},
        {u"![a]()"_qs, {{{0, 6}, {5, 0}, u""_qs, u"a"_qs, false}}},
        {u"![a](x.png (t))"_qs, {{{0, 14}, {5, 5}, u"x.png"_qs, u"a"_qs, false}}},
        {u"![a [b] \\] c](p(1).png)"_qs, {{{0, 23}, {14, 8}, u"p(1).png"_qs, u"a [b] \\] c"_qs, false}}},
        {u"![a](p\\).png)"_qs, {{{0, 13}, {5, 7}, u"p\\).png"_qs, u"a"_qs, false}}},
        {u"![two\nlines](x.png)"_qs, {{{0, 19}, {13, 5}, u"x.png"_qs, u"two\nlines"_qs, false}}},
        {u"![two\n\nlines](x.png)"_qs, {}},
        {u"[![a](x.png)](page.md) <img alt=\"z\" src=\"y.png\"/>"_qs,
         {{{1, 11}, {6, 5}, u"x.png"_qs, u"a"_qs, false}, {{23, 26}, {41, 5}, u"y.png"_qs, u"z"_qs, true}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageReferenceScanner::matches(c.text), c.matches) << c.text.toStdString();
}

TEST(ImageReferenceScanner, RemovingReferences)
{
    const QString text = u"A ![x](a.png) B\n<img src=\"a.png\">\n![x](b.png) ![x](<a.png>) ![y](a%2Epng)\n[![z](a.png)](p.md)"_qs;
    // The plain, HTML, bracketed and %2E forms all decode to a.png and go. Only the reference
    // itself is cut, so the spaces around it, its line break and an enclosing link, now empty,
    // remain.
    EXPECT_EQ(ImageReferenceScanner::removingReferences(u"a.png", text), u"A  B\n\n![x](b.png)  \n[](p.md)"_qs);
    EXPECT_EQ(ImageReferenceScanner::removingReferences(u"missing.png", text), text);
}

}  // namespace
}  // namespace scrivlet
