/*
 * Checks how pasted HTML becomes Markdown. convert returns the text with a placeholder where each
 * image with a source stood, and the list of those images; fill later puts the final texts in by
 * index. Tests that only look at the text use the helper markdown, which drops the images.
 * hasImages and hasLists look at the raw HTML without converting it, and the last test feeds in
 * very deep nesting.
 */
#include <scrivlet/html_markdown.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::HTMLMarkdown {
namespace {

// These are set while the program starts, before main, so placeholder must not depend on globals
// of another source file that are also set up then.
const QString p0 = placeholder(0);
const QString p1 = placeholder(1);

QString markdown(const QString& html, std::optional<qsizetype> tableWidth = std::nullopt)
{
    return convert(html, tableWidth).markdown;
}

// White space runs shrink to one space, and spaces at the inner edge of an emphasis move outside
// it: `<b> bold </b>x` gives `**bold** x`. Elements left without text give nothing, not even their
// markers.
TEST(HTMLMarkdown, ConvertsPastedHTML)
{
    // An empty list item uses up no number, so a list starting at 3 goes on with 4 after it. A
    // start beyond qint64 falls back to 1, but counting on from the largest one gives
    // 9223372036854775808 without wrapping. The first table row becomes the header even if made of
    // td cells, and short rows are filled up. Columns are padded to their widest cell after
    // escaping, at least three: `a\|b` makes four dashes.
    const struct {
        QString html;
        QString markdown;
    } cases[] = {
        {u"<p>Hello <b>world</b></p>"_qs, u"Hello **world**"_qs},
        {u"<h2>Title</h2><p>Text</p>"_qs, u"## Title\n\nText"_qs},
        {u"<h1>a<br>b</h1><h3> </h3>"_qs, u"# a b"_qs},
        {u"<b> bold </b>x"_qs, u"**bold** x"_qs},
        {u"<b></b><em> </em>x"_qs, u"x"_qs},
        {u"a<i>&nbsp;b&nbsp;</i>c"_qs, u"a *b* c"_qs},
        {u"<s>gone</s> <del>x</del> <strike>y</strike> <cite>c</cite> <dfn>d</dfn>"_qs, u"~~gone~~ ~~x~~ ~~y~~ *c* *d*"_qs},
        {u"<code>a`b</code>"_qs, u"`` a`b ``"_qs},
        {u"<code>x  y</code>"_qs, u"`x y`"_qs},
        {u"<code></code>x"_qs, u"x"_qs},
        {u"<kbd>Ctrl</kbd>+<samp>s<br>t</samp>"_qs, u"`Ctrl`+`s t`"_qs},
        {u"<a href='#top'>Top</a>"_qs, u"Top"_qs},
        {u"<a href='doc.html'>doc.html</a>"_qs, u"doc.html"_qs},
        {u"<a href='a b.html'>t</a>"_qs, u"[t](<a b.html>)"_qs},
        {u"<a href='x(1).html'> t </a>"_qs, u"[t](<x(1).html>)"_qs},
        {u"<a href='x.html'> </a>y"_qs, u"y"_qs},
        {u"<a>plain</a>"_qs, u"plain"_qs},
        {u"<a href='x.html'><img src='i.png'></a>"_qs, u"["_qs + p0 + u"](x.html)"_qs},
        {u"<ul><li>a</li><li>b</li></ul>"_qs, u"- a\n- b"_qs},
        {u"<ol start='3'><li>a</li><li></li><li>b</li></ol>"_qs, u"3. a\n4. b"_qs},
        {u"<ol start='x'><li>a</li></ol>"_qs, u"1. a"_qs},
        {u"<ol start='-1'><li>a</li><li>b</li></ol>"_qs, u"-1. a\n0. b"_qs},
        {u"<ol start='9223372036854775807'><li>a</li><li>b</li></ol>"_qs,
         u"9223372036854775807. a\n9223372036854775808. b"_qs},
        {u"<ol start='9223372036854775808'><li>a</li></ol>"_qs, u"1. a"_qs},
        {u"<ul><li>a<ul><li>b</li></ul></li></ul>"_qs, u"- a\n    - b"_qs},
        {u"<ul><li><p>one</p><p>two</p></li></ul>"_qs, u"- one\n\n    two"_qs},
        {u"<ol><li>x</li>more</ol>"_qs, u"1. x\n- more"_qs},
        {u"<ul><li>a</li><ol><li>b</li></ol></ul>"_qs, u"- a\n    1. b"_qs},
        {u"<ul>\n  <li>a</li>\n</ul>"_qs, u"- a"_qs},
        {u"<li>stray</li>"_qs, u"- stray"_qs},
        {u"<ul><li><pre>a\nb</pre></li></ul>"_qs, u"- ```\n    a\n    b\n    ```"_qs},
        {u"<blockquote><p>a</p><p>b</p></blockquote>"_qs, u"> a\n>\n> b"_qs},
        {u"<blockquote> </blockquote>x"_qs, u"x"_qs},
        {u"<pre>\na\n\n  b\n</pre>"_qs, u"```\na\n\n  b\n```"_qs},
        {u"<pre>x ``` y</pre>"_qs, u"~~~\nx ``` y\n~~~"_qs},
        {u"<pre>a\n\n\n\nb</pre>"_qs, u"```\na\n\nb\n```"_qs},
        {u"<pre><b>bold</b><br>raw&nbsp;</pre>"_qs, u"```\nbold\nraw\u00A0\n```"_qs},
        {u"<pre>\n\n</pre>x"_qs, u"x"_qs},
        {u"a<hr>b"_qs, u"a\n\n---\n\nb"_qs},
        {u"a<br>b"_qs, u"a\nb"_qs},
        {u"a<br><br>b"_qs, u"a\n\nb"_qs},
        {u"a <br> b"_qs, u"a\nb"_qs},
        {u"<p>a</p>\n\n\n\n<p>b</p>"_qs, u"a\n\nb"_qs},
        {u"a&nbsp;&nbsp;b"_qs, u"a b"_qs},
        {u"  lines\n   and\tspaces  "_qs, u"lines and spaces"_qs},
        {u"<span>in<div>block</div>line</span>"_qs, u"in\n\nblock\n\nline"_qs},
        {u"<a href='x'><p>para</p></a>"_qs, u"para"_qs},
        {u"<dl><dt>term</dt><dd>meaning</dd></dl>"_qs, u"term\n\nmeaning"_qs},
        {u"<u>under</u><sup>2</sup><input type=checkbox>"_qs, u"under2"_qs},
        {u"<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table>"_qs,
         u"| A   | B   |\n| --- | --- |\n| 1   | 2   |"_qs},
        {u"<table><tr><td>A</td></tr><tr><td>1</td><td>a|b</td></tr></table>"_qs,
         u"| A   |      |\n| --- | ---- |\n| 1   | a\\|b |"_qs},
        {u"<table><thead><tr><td><p>first</p><p>second</p></td></tr></thead><caption>c</caption></table>"_qs,
         u"| first<br>second |\n| --------------- |"_qs},
        {u"<table><tr></tr></table>x"_qs, u"x"_qs},
        {u"<img alt='x'>"_qs, QString()},
        {u""_qs, QString()},
        {u"<script>x</script><!-- c --><style>s</style>"_qs, QString()},
        {u"<html><body><!--StartFragment--><b>in</b><!--EndFragment--></body></html>"_qs, u"**in**"_qs},
    };
    // Code picks a delimiter that its text doesn't contain: two backticks around one, tildes
    // around a block with three. Several blank lines inside a block shrink to one.
    for (const auto& c : cases) EXPECT_EQ(markdown(c.html), c.markdown) << c.html.toStdString();
}

TEST(HTMLMarkdown, WritesWideTablesCompactlyWithinTheTableWidth)
{
    const QString html = u"<table><tr><th>Name</th><th>Qty</th></tr><tr><td>Apple</td><td>3</td></tr></table>"_qs;
    EXPECT_EQ(markdown(html), u"| Name  | Qty |\n| ----- | --- |\n| Apple | 3   |");
    // The padded rows are 15 units wide, more than 10, so the padding is dropped. The width only
    // chooses between the two forms: the compact rows are still wider than 10 and are not wrapped.
    EXPECT_EQ(markdown(html, 10), u"| Name | Qty |\n| --- | --- |\n| Apple | 3 |");
}

TEST(HTMLMarkdown, NestedTablesBelowTheSecondLevelKeepOnlyTheirText)
{
    const QString html = u"<table><tr><td><table><tr><td><table><tr><td>x</td><td></td><td>y</td></tr>"
                         u"<tr><td>z</td></tr></table></td></tr></table></td></tr></table>"_qs;
    // The second table is written into a cell of the first, with its pipes escaped and its line
    // ends as <br>. The third is reduced to text, skipping the empty cell: `x y<br>z` has 8 units,
    // hence the eight dashes.
    const QString cell = u"\\| x y<br>z \\|<br>\\| -------- \\|"_qs;
    EXPECT_EQ(markdown(html), u"| "_qs + cell + u" |\n| "_qs + QString(cell.size(), u'-') + u" |"_qs);
}

TEST(HTMLMarkdown, DropsScriptLinksHoweverTheyAreWritten)
{
    // Browsers skip leading spaces and control characters and drop tabs and line feeds inside a
    // URL, and they ignore the case of the scheme. The check has to see the address the same way,
    // after entities such as &#x09; are decoded. Only the link goes; its text stays.
    const QString hrefs[] = {u"javascript:alert(1)"_qs, u"JavaScript:alert(1)"_qs, u" javascript:alert(1)"_qs,
                             u"\u0001\tjava\nscript:alert(1)"_qs, u"jav&#x09;ascript:alert(1)"_qs,
                             u"VBScript:msgbox"_qs, u"data:text/html,<script>x</script>"_qs};
    for (const QString& href : hrefs) {
        EXPECT_EQ(markdown(u"<a href=\""_qs + href + u"\">click</a>"_qs), u"click") << href.toStdString();
    }
    // The colon belongs to the match, and only at the start of the address: neither a file name
    // beginning with `javascript` nor `data:` further along a path makes a script link.
    EXPECT_EQ(markdown(u"<a href='javascripts.html'>x</a>"_qs), u"[x](javascripts.html)");
    EXPECT_EQ(markdown(u"<a href='https://d.example/data:x'>x</a>"_qs), u"[x](https://d.example/data:x)");
}

TEST(HTMLMarkdown, ListsImagesInDocumentOrder)
{
    // Images with an empty or missing source get neither a placeholder nor an entry, which keeps
    // index and list in step. A data: address is kept for an image, though it is dropped for a
    // link.
    const Result result = convert(u"<p><img src='a.png' alt='A'> and <img src=\"data:image/png;base64,AA==\"></p>"
                                  u"<img src=''><img alt=x>"_qs);
    EXPECT_EQ(result.markdown, p0 + u" and "_qs + p1);
    const std::vector<Image> expected = {{u"a.png"_qs, u"A"_qs}, {u"data:image/png;base64,AA=="_qs, QString()}};
    EXPECT_EQ(result.images, expected);

    EXPECT_EQ(fill(result.markdown, {u"![A](a.png)"_qs, u"![](b.png)"_qs}), u"![A](a.png) and ![](b.png)");
    // With fewer texts than placeholders the later ones stay in place.
    EXPECT_EQ(fill(result.markdown, {u"one"_qs}), u"one and "_qs + p1);
}

TEST(HTMLMarkdown, FillReplacesIndexAfterIndex)
{
    // A text that brings a later placeholder has it replaced in turn, as one index after another.
    EXPECT_EQ(fill(p0 + p0, {p1, u"x"_qs}), u"xx");
    EXPECT_EQ(fill(u"\uE00001\uE001 \uE000"_qs + p0, {u"a"_qs}), u"\uE00001\uE001 \uE000a");
    // Index 12 needs 13 texts, and its two digits must not be read as index 1.
    EXPECT_EQ(fill(placeholder(12), std::vector<QString>(13, u"z"_qs)), u"z");
}

TEST(HTMLMarkdown, ProbesTheRawHTML)
{
    // The attribute has to be named exactly `src`, in any case and with spaces around the equals
    // sign, and stand inside the img tag. A tag cut off before its closing bracket still counts.
    EXPECT_TRUE(hasImages(u"<p><IMG class=x SRC = 'a.png'></p>"));
    EXPECT_TRUE(hasImages(u"<img src=a.png"));
    EXPECT_FALSE(hasImages(u"<img alt=x> src=a.png"));
    EXPECT_FALSE(hasImages(u"<imgs src=a.png>"));
    EXPECT_FALSE(hasImages(u"<img datasrc=a.png>"));
    EXPECT_FALSE(hasImages(u"src=a <img>"));
    EXPECT_TRUE(hasLists(u"<UL><LI>a"));
    // `<link` begins with `<li`, so the tag name must be compared to its end.
    EXPECT_FALSE(hasLists(u"<link rel=x>"));
}

// Pathological pastes: nothing recurses once per level, and nothing runs once per "<".
TEST(HTMLMarkdown, SurvivesPathologicalNesting)
{
    // One call per level would use up the stack at this depth.
    const int depth = 50'000;
    const struct {
        QString open;
        QString close;
    } levels[] = {
        {u"<div>"_qs, u"</div>"_qs},       {u"<span>"_qs, u"</span>"_qs}, {u"<b>"_qs, u"</b>"_qs},
        {u"<blockquote>"_qs, u"</blockquote>"_qs}, {u"<li>"_qs, u"</li>"_qs}, {u"<ul>"_qs, u"</ul>"_qs},
        {u"<table><tr><td>"_qs, u"</td></tr></table>"_qs}, {u"<a href=x>"_qs, u"</a>"_qs}, {u"<pre>"_qs, u"</pre>"_qs},
    };
    for (const auto& level : levels) {
        const QString html = level.open.repeated(depth) + u"deep"_qs + level.close.repeated(depth);
        // Only the survival of the text is asked for, not the shape of the Markdown around it.
        EXPECT_TRUE(markdown(html).contains(u"deep")) << level.open.toStdString();
    }
    // 50,000 / 7 gives 7142 repeats of eight tags, about 57,000 open elements of mixed kinds, none
    // of them closed.
    const QString mixed = u"<ul><li><blockquote><b><table><tr><td><a href=x>"_qs.repeated(depth / 7) + u"end"_qs;
    EXPECT_TRUE(markdown(mixed).contains(u"end"));
}

}  // namespace
}  // namespace scrivlet::HTMLMarkdown
