/*
 * Checks which images, Mermaid diagrams and TeX formulas are picked out of a note, with the
 * payload and the line span of each. A table row is joined into one text, scanned for blocks and
 * then searched with that scan, because the search takes the text and its block structure
 * separately. The items are expected in the order of their lines. The last test covers equality
 * and hashing, and what happens when the scan does not belong to the text.
 */
#include <scrivlet/inline_renderables.h>

#include "marked_text.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace scrivlet {

// The kind is a variant, so get_if tries one alternative after another. A kind without a branch
// here would print its lines alone.
inline void PrintTo(const InlineRenderable& item, std::ostream* os)
{
    if (const auto* image = std::get_if<InlineRenderable::Image>(&item.kind))
        *os << "image(\"" << image->path.toStdString() << "\", \"" << image->alt.toStdString() << "\")";
    else if (const auto* mermaid = std::get_if<InlineRenderable::Mermaid>(&item.kind))
        *os << "mermaid(\"" << mermaid->source.toStdString() << "\")";
    else if (const auto* math = std::get_if<InlineRenderable::Math>(&item.kind))
        *os << "math(\"" << math->source.toStdString() << "\")";
    *os << ' ' << item.lines.first << "..." << item.lines.last;
}

namespace {

using Items = std::vector<InlineRenderable>;

// Takes a single line, as an image starts and ends on the same one; the other two helpers take a
// span.
InlineRenderable image(const QString& path, const QString& alt, qsizetype line)
{
    return {InlineRenderable::Image{path, alt}, {line, line}};
}
InlineRenderable mermaid(const QString& source, qsizetype first, qsizetype last)
{
    return {InlineRenderable::Mermaid{source}, {first, last}};
}
InlineRenderable math(const QString& source, qsizetype first, qsizetype last)
{
    return {InlineRenderable::Math{source}, {first, last}};
}

struct Case {
    const char* name;
    QStringList lines;
    Items items;
};

// Scans the very text it searches, so the spans from the scanner fit the lines of the text.
Items find(const QStringList& lines)
{
    const QString text = lines.join(u'\n');
    return InlineRenderables::find(text, BlockScanner::scan(text));
}

TEST(InlineRenderables, MermaidBlocks)
{
    const Case cases[] = {
        {"any letter case", {u"```MerMaid"_qs, u"  graph TD"_qs, u"A-->B  "_qs, u"```"_qs},
         {mermaid(u"  graph TD\nA-->B  "_qs, 0, 3)}},
        {"tilde fence", {u"x"_qs, u"~~~mermaid"_qs, u"a"_qs, u"~~~"_qs}, {mermaid(u"a"_qs, 1, 3)}},
        {"other language", {u"```js"_qs, u"![a](x.png)"_qs, u"```"_qs}, {}},
        {"no language", {u"```"_qs, u"graph"_qs, u"```"_qs}, {}},
        {"never closed", {u"```mermaid"_qs, u"graph"_qs, u"more"_qs}, {}},
        {"blank content", {u"```mermaid"_qs, u"  "_qs, u""_qs, u"```"_qs}, {}},
        {"empty block", {u"```mermaid"_qs, u"```"_qs}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.lines), c.items) << c.name;
}

// The two forms treat space differently. A one-liner loses the space after its opening $$ but
// keeps the one before the closing $$, so "$$ x $$" gives "x ". A block keeps both, along with its
// LFs, but an opening line with nothing after the $$ adds no empty first line: "$$", "x^2", "$$"
// gives "x^2\n".
TEST(InlineRenderables, DisplayMath)
{
    const Case cases[] = {
        {"one line", {u"$$x^2$$"_qs}, {math(u"x^2"_qs, 0, 0)}},
        {"space before the closing $$ stays", {u"$$ x $$"_qs}, {math(u"x "_qs, 0, 0)}},
        {"blank one-liners", {u"$$ $$"_qs, u"$$$$"_qs}, {}},
        {"block", {u"$$"_qs, u"x^2"_qs, u"$$"_qs}, {math(u"x^2\n"_qs, 0, 2)}},
        {"block with text on its delimiter lines", {u"$$ a +"_qs, u"b $$"_qs}, {math(u" a +\nb "_qs, 0, 1)}},
        {"must open its line", {u"Let $$x$$ be"_qs}, {}},
        {"indented by spaces or a tab", {u"   $$x$$"_qs, u"\t$$y$$"_qs}, {math(u"x"_qs, 0, 0), math(u"y"_qs, 1, 1)}},
        {"never closed: images still found",
         {u"$$ ![a](x.png)"_qs, u"![b](y.png)"_qs}, {image(u"x.png"_qs, u"a"_qs, 0), image(u"y.png"_qs, u"b"_qs, 1)}},
        {"a code block stops the search",
         {u"$$"_qs, u"x"_qs, u"```"_qs, u"$$"_qs, u"```"_qs, u"$$"_qs}, {}},
        {"one-liner gets no image scan", {u"$$ ![a](x.png) $$"_qs}, {math(u"![a](x.png) "_qs, 0, 0)}},
        {"blank block", {u"$$"_qs, u""_qs, u"$$"_qs}, {}},
        {"unclosed lines before a code block, then a closed block",
         {u"$$ a"_qs, u"$$ b ![i](i.png)"_qs, u"```"_qs, u"x"_qs, u"```"_qs, u"$$ c"_qs, u"d $$"_qs},
         {image(u"i.png"_qs, u"i"_qs, 1), math(u" c\nd "_qs, 5, 6)}},
        {"a later $$ closes an earlier one", {u"$$ a"_qs, u"b"_qs, u"$$ c $$"_qs, u"$$ d $$"_qs},
         {math(u" a\nb\n$$ c "_qs, 0, 2), math(u"d "_qs, 3, 3)}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.lines), c.items) << c.name;
}

TEST(InlineRenderables, Images)
{
    // Images in front matter and code spans are passed over, but the rest of a line with a code
    // span is still searched. Percent escapes are decoded where they are valid: "%20" becomes a
    // space, while "100%.png" stays as written. An HTML image without an alt attribute gets an
    // empty alt text.
    const Case cases[] = {
        {"front matter", {u"---"_qs, u"x: ![a](in.png)"_qs, u"---"_qs, u"![b](y.png)"_qs}, {image(u"y.png"_qs, u"b"_qs, 3)}},
        {"code span", {u"`![a](in.png)` and ![b](y.png)"_qs}, {image(u"y.png"_qs, u"b"_qs, 0)}},
        {"angle brackets", {u"![a](<my file.png>)"_qs}, {image(u"my file.png"_qs, u"a"_qs, 0)}},
        {"title", {u"![a](img.png \"T\")"_qs}, {image(u"img.png"_qs, u"a"_qs, 0)}},
        {"percent escapes", {u"![a](my%20pic.png) ![b](100%.png)"_qs},
         {image(u"my pic.png"_qs, u"a"_qs, 0), image(u"100%.png"_qs, u"b"_qs, 0)}},
        {"blank destination", {u"![a]( )"_qs}, {}},
        {"HTML with apostrophes", {u"<IMG SRC='a.png'>"_qs}, {image(u"a.png"_qs, u""_qs, 0)}},
        {"HTML before Markdown on a line", {u"![m](m.png)"_qs, u"<img alt='h' src=\"h.png\"> ![m](m.png)"_qs},
         {image(u"m.png"_qs, u"m"_qs, 0), image(u"h.png"_qs, u"h"_qs, 1), image(u"m.png"_qs, u"m"_qs, 1)}},
        {"CR LF lines", {u"![a](x.png)\r"_qs, u"![b](y.png)"_qs}, {image(u"x.png"_qs, u"a"_qs, 0), image(u"y.png"_qs, u"b"_qs, 1)}},
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.lines), c.items) << c.name;
}

TEST(InlineRenderables, ValueSemantics)
{
    const InlineRenderable item = math(u"x"_qs, 2, 4);
    // The anchor is the last line of the span, here 4 of 2 to 4.
    EXPECT_EQ(item.anchorLine(), 4);
    EXPECT_NE(item, math(u"x"_qs, 2, 5));
    EXPECT_NE(item, mermaid(u"x"_qs, 2, 4));
    // The two equal formulas have to hash alike to fall together, which leaves one formula and the
    // image.
    const QSet<InlineRenderable> set{item, math(u"x"_qs, 2, 4), image(u"x"_qs, u""_qs, 2)};
    EXPECT_EQ(set.size(), 2);
    // Path and alt text must enter the hash by position; a plain sum or XOR of the two would make
    // swapped values collide.
    EXPECT_NE(qHash(image(u"a"_qs, u"b"_qs, 1)), qHash(image(u"b"_qs, u"a"_qs, 1)));
    // Kinds hash by case and payload alone: the same source on other lines is one kind.
    const QSet<InlineRenderable::Kind> kinds{item.kind, math(u"x"_qs, 7, 9).kind, mermaid(u"x"_qs, 2, 4).kind,
                                             image(u"x"_qs, u""_qs, 2).kind, image(u"x"_qs, u"alt"_qs, 2).kind};
    // Five go in and the two formulas merge. The diagram differs by its case although its source
    // is the same, and the two images differ by their alt text.
    EXPECT_EQ(kinds.size(), 4);
    // An empty scanner knows of no lines, so even a well-formed image is not found.
    EXPECT_TRUE(InlineRenderables::find(u"![a](x.png)", BlockScanner()).empty());
    // A scan of another text reads nothing outside this one.
    EXPECT_NO_FATAL_FAILURE(InlineRenderables::find(u"x", BlockScanner::scan(u"```mermaid\na\n```\n$$\nb\n$$")));
}

}  // namespace
}  // namespace scrivlet
