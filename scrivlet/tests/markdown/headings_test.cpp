/*
 * Checks how headings are found in a note, how inline markup is taken off their text, and how a
 * table of contents with anchor links is built from a note. An expected heading holds its level,
 * its text, its line counted from 0 and the offset at which that line starts. Results are compared
 * as whole values, so order counts as well.
 */
#include <scrivlet/headings.h>

#include "marked_text.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace scrivlet {
namespace MarkdownEditing {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Heading rather than in the anonymous one below.
inline void PrintTo(const Heading& h, std::ostream* os)
{
    *os << "Heading{" << h.level << ", \"" << h.text.toStdString() << "\", line " << h.line << ", at " << h.location << '}';
}
}  // namespace MarkdownEditing

namespace {

using MarkdownEditing::Heading;

QString joined(std::initializer_list<const char16_t*> lines)
{
    QStringList list;
    for (const auto* line : lines) list << QString::fromUtf16(line);
    return list.join(u'\n');
}

TEST(Headings, RecognisesAtxHeadingsInTheFirstColumn)
{
    struct Case {
        QString text;
        std::vector<Heading> headings;
    };
    // One to six # and a space must open the line, and some text must be left once a closing run
    // of # is taken off: "# ##" leaves none. That run needs no space before it, so "C#" becomes
    // "C". Offsets include the LFs: "intro" puts "# A" at 6, and the 4 units of that line and the
    // 5 of "text" put "## B" at 15.
    const Case cases[] = {
        {u"# Title"_qs, {{1, u"Title"_qs, 0, 0}}},
        {u"#Title"_qs, {}},
        {u"####### x"_qs, {}},
        {u"#\tTitle"_qs, {}},
        {u"  # Indented"_qs, {}},
        {u"#"_qs, {}},
        {u"## "_qs, {}},
        {u"# ##"_qs, {}},
        {u"## Title ##"_qs, {{2, u"Title"_qs, 0, 0}}},
        {u"## C#"_qs, {{2, u"C"_qs, 0, 0}}},
        {u"###### Six\r"_qs, {{6, u"Six"_qs, 0, 0}}},
        {u"# *Bold* [x](y.md)"_qs, {{1, u"*Bold* [x](y.md)"_qs, 0, 0}}},
        {u"#  spaced \t"_qs, {{1, u"spaced"_qs, 0, 0}}},
        // A space that a combining mark joins is no space.
        {u"# \u0301x"_qs, {}},
        {u"Title\n==="_qs, {}},
        {joined({u"intro", u"# A", u"text", u"## B"}), {{1, u"A"_qs, 1, 6}, {2, u"B"_qs, 3, 15}}},
        {joined({u"```", u"# comment", u"```", u"# Real"}), {{1, u"Real"_qs, 3, 18}}},
        {joined({u"---", u"# comment", u"---", u"# Real"}), {{1, u"Real"_qs, 3, 18}}},
        // Front matter that never closes is no front matter.
        {joined({u"---", u"# comment"}), {{1, u"comment"_qs, 1, 4}}},
    };
    for (const auto& c : cases) EXPECT_EQ(MarkdownEditing::headings(c.text), c.headings) << c.text.toStdString();
}

TEST(Headings, PlainHeading)
{
    EXPECT_EQ(MarkdownEditing::plainHeading(u"*Intro* and [docs](guide.md)"), u"Intro and docs"_qs);
    EXPECT_EQ(MarkdownEditing::plainHeading(u"`code` ~~old~~ __b__ [a](x) [b](y)"), u"code old b a b"_qs);
    // Brackets and parentheses with a space between them are no link, so the text passes through
    // unchanged.
    EXPECT_EQ(MarkdownEditing::plainHeading(u"[not a link] (x)"), u"[not a link] (x)"_qs);
}

TEST(Headings, TableOfContents)
{
    // The second "B" gets "-1" on its anchor to tell it from the first, and the "!" is dropped
    // from the anchor but not from the label.
    EXPECT_EQ(MarkdownEditing::tableOfContents(joined({u"# A", u"## B", u"## B", u"### C!"})),
              joined({u"- [A](#a)", u"  - [B](#b)", u"  - [B](#b-1)", u"    - [C!](#c)"}));
    // Indent is two spaces for each level below the highest one present. With just level 2 in the
    // text there is none, while "### Deep" in the next group is indented by four because a level 1
    // heading comes later.
    EXPECT_EQ(MarkdownEditing::tableOfContents(joined({u"## One", u"text", u"## Two"})),
              joined({u"- [One](#one)", u"- [Two](#two)"}));
    EXPECT_EQ(MarkdownEditing::tableOfContents(u"## *Intro* and [docs](guide.md)"), u"- [Intro and docs](#intro-and-docs)"_qs);
    EXPECT_EQ(MarkdownEditing::tableOfContents(joined({u"### Deep", u"# Top", u"## 日本 Ünï"})),
              joined({u"    - [Deep](#deep)", u"- [Top](#top)", u"  - [日本 Ünï](#日本-ünï)"}));
    // Duplicates are counted per base slug only.
    EXPECT_EQ(MarkdownEditing::tableOfContents(joined({u"# b", u"# b", u"# b-1"})),
              joined({u"- [b](#b)", u"- [b](#b-1)", u"- [b-1](#b-1)"}));
    EXPECT_EQ(MarkdownEditing::tableOfContents(u"no headings"), u""_qs);
}

}  // namespace
}  // namespace scrivlet
