#include "markdown/highlight.h"
#include "markdown/highlight_spans.h"
#include "markdown/span_kind_name.h"
#include "utf16_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace agendo;

namespace {

// "Kind start-end covered text", byte offsets, one per span in result order.
std::vector<std::string> describe(std::string_view text)
{
    std::vector<std::string> lines;
    for (const HighlightSpan& span : highlight_markdown(text)) {
        lines.push_back(std::string(test::kind_name(span.kind)) + " " + std::to_string(span.start) + "-" +
                        std::to_string(span.end) + " " + std::string(text.substr(span.start, span.end - span.start)));
    }
    return lines;
}

bool all_inlines_placed(std::string_view text)
{
    return highlight_detail::markdown_spans(text).all_inlines_placed;
}

using Spans = std::vector<std::string>;

struct Golden {
    std::string text;
    Spans spans;
};

void expect_goldens(const std::vector<Golden>& goldens)
{
    for (const Golden& golden : goldens) {
        EXPECT_EQ(describe(golden.text), golden.spans) << golden.text;
        EXPECT_TRUE(all_inlines_placed(golden.text)) << golden.text;
    }
}

}  // namespace

TEST(HighlightMarkdown, EachKind)
{
    expect_goldens({
        {"---\nid: FEAT-brave-otter-7K2M\n---\nBody\n",
         {"FrontMatter 0-34 ---\nid: FEAT-brave-otter-7K2M\n---\n", "ItemId 8-29 FEAT-brave-otter-7K2M"}},
        {"# One\n## Two\n### Three\n#### Four\n###### Six\n",
         {"Heading1 0-6 # One\n", "Heading2 6-13 ## Two\n", "Heading3 13-23 ### Three\n", "Heading3 23-33 #### Four\n",
          "Heading3 33-44 ###### Six\n"}},
        {"Title\n=====\nSub\n---\n", {"Heading1 0-12 Title\n=====\n", "Heading2 12-20 Sub\n---\n"}},
        {"*em* _em_ **strong** __strong__ ~~gone~~ ~gone~",
         {"Emphasis 0-4 *em*", "Emphasis 5-9 _em_", "Strong 10-20 **strong**", "Strong 21-31 __strong__",
          "Strikethrough 32-40 ~~gone~~", "Strikethrough 41-47 ~gone~"}},
        {"`code` ``a ` b`` and ```x```",
         {"InlineCode 0-6 `code`", "InlineCode 7-16 ``a ` b``", "InlineCode 21-28 ```x```"}},
        {"```\ncode\n```\n\n    indented\n", {"CodeBlock 0-13 ```\ncode\n```\n", "CodeBlock 18-27 indented\n"}},
        {"```mermaid\ngraph\n```\n``` Mermaid \nx\n```\n```svg\n<svg/>\n```\n```mermaid extra\nx\n```\n~~~SVG\nx\n~~~\n",
         {"DiagramBlock 0-21 ```mermaid\ngraph\n```\n", "DiagramBlock 21-40 ``` Mermaid \nx\n```\n",
          "DiagramBlock 40-58 ```svg\n<svg/>\n```\n", "CodeBlock 58-81 ```mermaid extra\nx\n```\n",
          "DiagramBlock 81-94 ~~~SVG\nx\n~~~\n"}},
        {"[text](http://x.y \"title\") [ref][r] [r] [c][] <http://auto.link> <me@mail.org>\n\n[r]: /url\n[c]: /c\n",
         {"Link 0-26 [text](http://x.y \"title\")", "Link 27-35 [ref][r]", "Link 36-39 [r]", "Link 40-45 [c][]",
          "Link 46-64 <http://auto.link>", "Link 65-78 <me@mail.org>"}},
        {"![alt](a.png) ![ref][r]\n\n[r]: /i.png\n", {"Image 0-13 ![alt](a.png)", "Image 14-23 ![ref][r]"}},
        {"- a\n* b\n+ c\n\n1. one\n10) ten\n",
         {"ListMarker 0-1 -", "ListMarker 4-5 *", "ListMarker 8-9 +", "ListMarker 13-15 1.",
          "ListMarker 20-23 10)"}},
        {"- [ ] open\n- [x] done\n- [X] Done\n1. [ ] numbered\n",
         {"ListMarker 0-1 -", "TaskUnchecked 2-5 [ ]", "ListMarker 11-12 -", "TaskChecked 13-16 [x]",
          "ListMarker 22-23 -", "TaskChecked 24-27 [X]", "ListMarker 33-35 1.", "TaskUnchecked 36-39 [ ]"}},
        {"> quote\nlazy\n\n> > nested\n",
         {"BlockQuote 0-13 > quote\nlazy\n", "BlockQuote 14-25 > > nested\n", "BlockQuote 16-25 > nested\n"}},
        {"***\n---\n___\n", {"Rule 0-4 ***\n", "Rule 4-8 ---\n", "Rule 8-12 ___\n"}},
        {"<div>\nblock\n</div>\n\ninline <b>bold</b> <!-- c -->\n",
         {"Html 0-19 <div>\nblock\n</div>\n", "Html 27-30 <b>", "Html 34-38 </b>", "Html 39-49 <!-- c -->"}},
        // Ids as written canonically: a longer number, a lower-case prefix or a
        // word character on either side isn't one; a code without a digit is.
        {"FEAT-brave-otter-7K2M BUG-0012 TASK-1 FEAT-1234567 feat-0001 XFEAT-0001 FEAT-0001x FEAT-ab-cd-ABCD",
         {"ItemId 0-21 FEAT-brave-otter-7K2M", "ItemId 22-30 BUG-0012", "ItemId 31-37 TASK-1",
          "ItemId 83-98 FEAT-ab-cd-ABCD"}},
        // The delimiter row is no row; a line without pipes continues the table.
        {"| a | b |\n|---|:-:|\n| c | d |\nmore\n",
         {"TableRow 0-10 | a | b |\n", "TableRow 20-30 | c | d |\n", "TableRow 30-35 more\n"}},
    });
}

TEST(HighlightMarkdown, NestedConstructs)
{
    expect_goldens({
        {"# **Bold** [FEAT-0001 *x*](u) `BUG-0001`\n",
         {"Heading1 0-41 # **Bold** [FEAT-0001 *x*](u) `BUG-0001`\n", "Strong 2-10 **Bold**",
          "Link 11-29 [FEAT-0001 *x*](u)", "ItemId 12-21 FEAT-0001", "Emphasis 22-25 *x*",
          "InlineCode 30-40 `BUG-0001`"}},
        // "***x***" is emphasis around strong: the outer span takes the outer delimiter.
        {"[![img](i.png)](link) ***both*** **a *b* c** ~~*x*~~\n",
         {"Link 0-21 [![img](i.png)](link)", "Image 1-14 ![img](i.png)", "Emphasis 22-32 ***both***",
          "Strong 23-31 **both**", "Strong 33-44 **a *b* c**", "Emphasis 37-40 *b*", "Strikethrough 45-52 ~~*x*~~",
          "Emphasis 47-50 *x*"}},
        {"- > quote in item\n  > FEAT-0002\n\n> - item in quote\n>   ```\n>   code\n>   ```\n",
         {"ListMarker 0-1 -", "BlockQuote 2-32 > quote in item\n  > FEAT-0002\n", "ItemId 22-31 FEAT-0002",
          "BlockQuote 33-76 > - item in quote\n>   ```\n>   code\n>   ```\n", "ListMarker 35-36 -",
          "CodeBlock 55-76 ```\n>   code\n>   ```\n"}},
        {"- [ ] task with [link](u) and FEAT-0003\n  continued *line*\n",
         {"ListMarker 0-1 -", "TaskUnchecked 2-5 [ ]", "Link 16-25 [link](u)", "ItemId 30-39 FEAT-0003",
          "Emphasis 52-58 *line*"}},
        // A pipe inside a cell's code span is written "\|"; the span keeps the backslash.
        {"| `a\\|b` | *c* |\n|---|---|\n| FEAT-0001 | x |\n",
         {"TableRow 0-17 | `a\\|b` | *c* |\n", "InlineCode 2-8 `a\\|b`", "Emphasis 11-14 *c*",
          "TableRow 27-45 | FEAT-0001 | x |\n", "ItemId 29-38 FEAT-0001"}},
    });
}

TEST(HighlightMarkdown, InlinesAcrossLines)
{
    expect_goldens({
        // Continuation lines lose their indentation before cmark sees them.
        {"*a\nb*\n  c *d*\n", {"Emphasis 0-5 *a\nb*", "Emphasis 10-13 *d*"}},
        {"[multi\nline](\n  /dest\n  \"title\"\n) after *x*\n",
         {"Link 0-33 [multi\nline](\n  /dest\n  \"title\"\n)", "Emphasis 40-43 *x*"}},
        {"Text\\\n   *hard* break  \n*soft*\n", {"Emphasis 9-15 *hard*", "Emphasis 24-30 *soft*"}},
        {"a \\*not em\\* &amp; &copy; *em*\n", {"Emphasis 26-30 *em*"}},
        // A link reference definition before a paragraph or a setext heading.
        {"[r]: /u\n\"title\"\n*x* [r]\n\n[s]: /s\nHead *y*\n===\n",
         {"Emphasis 16-19 *x*", "Link 20-23 [r]", "Heading1 33-46 Head *y*\n===\n", "Emphasis 38-41 *y*"}},
        // Lines of a paragraph that a table took over; a lazy line indented by a tab.
        {"intro *i*\n| a |\n|---|\n\n1. > q\n\t*lazy*\n",
         {"Emphasis 6-9 *i*", "TableRow 10-16 | a |\n", "ListMarker 23-25 1.", "BlockQuote 26-38 > q\n\t*lazy*\n",
          "Emphasis 31-37 *lazy*"}},
        // Lazy lines keep their indentation: a header row then starts with an
        // empty cell before its first pipe, a heading's text after the spaces.
        {"- a\n |*1*\n  -|-\n", {"ListMarker 0-1 -", "TableRow 5-10 |*1*\n", "Emphasis 6-9 *1*"}},
        {"- [r]: /u\n *lazy*\n  ---\n",
         {"ListMarker 0-1 -", "Heading2 11-24 *lazy*\n  ---\n", "Emphasis 11-17 *lazy*"}},
    });
}

TEST(HighlightMarkdown, CarriageReturns)
{
    expect_goldens({
        {"# Title\r\n\r\n- [x] done\r\n\r\n```\r\ncode\r\n```\r\n> q *e*\r\nlazy\r\n",
         {"Heading1 0-9 # Title\r\n", "ListMarker 11-12 -", "TaskChecked 13-16 [x]",
          "CodeBlock 25-41 ```\r\ncode\r\n```\r\n", "BlockQuote 41-56 > q *e*\r\nlazy\r\n", "Emphasis 45-48 *e*"}},
        {"Line one *a\r\nb* two\r\n\r\nSet\r\n---\r\n", {"Emphasis 9-15 *a\r\nb*", "Heading2 23-33 Set\r\n---\r\n"}},
        // A lone carriage return ends a line too.
        {"# A\r- b\r", {"Heading1 0-4 # A\r", "ListMarker 4-5 -"}},
    });
}

TEST(HighlightMarkdown, UnclosedFences)
{
    expect_goldens({
        // To the end of the text, trailing blank lines included.
        {"```\nopen to the end\n\n", {"CodeBlock 0-21 ```\nopen to the end\n\n"}},
        {"text\n~~~", {"CodeBlock 5-8 ~~~"}},
        // To the end of the container that holds it.
        {"> ```\n> in quote\nout\n", {"BlockQuote 0-17 > ```\n> in quote\n", "CodeBlock 2-17 ```\n> in quote\n"}},
        {"- ```\n  in item\n- next\n", {"ListMarker 0-1 -", "CodeBlock 2-16 ```\n  in item\n", "ListMarker 16-17 -"}},
        {"- ```\n  in item\n```\nagain\n",
         {"ListMarker 0-1 -", "CodeBlock 2-16 ```\n  in item\n", "CodeBlock 16-26 ```\nagain\n"}},
        // Only a fence of the same character and at least the same length closes one.
        {"~~~~\n```\n~~~\nstill code\n~~~~\n", {"CodeBlock 0-29 ~~~~\n```\n~~~\nstill code\n~~~~\n"}},
    });
}

TEST(HighlightMarkdown, ItemIdsOutsideCodeOnly)
{
    expect_goldens({
        {"    code FEAT-0001\n\ntext FEAT-0002\n", {"CodeBlock 4-19 code FEAT-0001\n", "ItemId 25-34 FEAT-0002"}},
        {"```\nFEAT-0001\n```\n", {"CodeBlock 0-18 ```\nFEAT-0001\n```\n"}},
        {"`FEAT-0001` <b title=\"FEAT-0002\"> [x](FEAT-0003) FEAT-0004\n",
         {"InlineCode 0-11 `FEAT-0001`", "Html 12-33 <b title=\"FEAT-0002\">", "Link 34-48 [x](FEAT-0003)",
          "ItemId 49-58 FEAT-0004"}},
        // Text split at markup characters is searched as one run.
        {"*FEAT-0001* FEAT-0002! (BUG-0003)", {"Emphasis 0-11 *FEAT-0001*", "ItemId 1-10 FEAT-0001",
                                               "ItemId 12-21 FEAT-0002", "ItemId 24-32 BUG-0003"}},
        // Word characters are Unicode: a letter, a combining mark or "_" next to an id hides it.
        {"éFEAT-0001 FEAT-0002\u0301 _FEAT-0003 FEAT-\u0661\u0662", {"ItemId 35-44 FEAT-\u0661\u0662"}},
    });
}

TEST(HighlightMarkdown, ListMarkers)
{
    expect_goldens({
        {"- a\n- b\n-\n", {"ListMarker 0-1 -", "ListMarker 4-5 -", "ListMarker 8-9 -"}},
        // No white space after the marker before the text ends: no span.
        {"-", {}},
        {"10)", {}},
        {"1.\n", {"ListMarker 0-2 1."}},
        {"  * indented\n", {"ListMarker 2-3 *"}},
        // cmark checks an item whose line holds "[x]" anywhere; the box says otherwise.
        {"- [ ] not [x] done\n", {"ListMarker 0-1 -", "TaskUnchecked 2-5 [ ]"}},
        {"- [ ]\n-\t[x]\ttab\n", {"ListMarker 0-1 -", "ListMarker 6-7 -", "TaskChecked 8-11 [x]"}},
    });
}

TEST(HighlightMarkdown, FrontMatter)
{
    expect_goldens({
        {"", {}},
        {"---\nid: BUG-0012\ntitle: see TASK-0003\n---", {"FrontMatter 0-41 ---\nid: BUG-0012\ntitle: see TASK-0003\n---",
                                                           "ItemId 8-16 BUG-0012", "ItemId 28-37 TASK-0003"}},
        // The body starts after the block: its first line can be a heading.
        {"\xEF\xBB\xBF---\r\nid: x\r\n...\r\n# FEAT-0001\r\n",
         {"FrontMatter 0-20 \xEF\xBB\xBF---\r\nid: x\r\n...\r\n", "Heading1 20-33 # FEAT-0001\r\n",
          "ItemId 22-31 FEAT-0001"}},
        // Unclosed: no front matter, the opening line is a rule.
        {"---\nid: FEAT-0001\n", {"Rule 0-4 ---\n", "ItemId 8-17 FEAT-0001"}},
    });
}

TEST(HighlightMarkdown, SortsByStartThenLongerFirst)
{
    // A row and a setext heading start with the emphasis inside them.
    expect_goldens({
        {"*a* | b\n--|--\n\n*c*\n===\n",
         {"TableRow 0-8 *a* | b\n", "Emphasis 0-3 *a*", "Heading1 15-23 *c*\n===\n", "Emphasis 15-18 *c*"}},
    });
}

TEST(HighlightMarkdown, Utf16Offsets)
{
    // "😀" is four bytes and two UTF-16 units, "é" two bytes and one unit, "日本" six and two.
    const std::string text = "\xF0\x9F\x98\x80 *x* \xC3\xA9 [\xE6\x97\xA5\xE6\x9C\xAC](u)\n";
    const std::vector<HighlightSpan> spans = highlight_markdown(text);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (HighlightSpan{5, 8, 3, 6, SpanKind::Emphasis}));
    EXPECT_EQ(spans[1], (HighlightSpan{12, 23, 9, 16, SpanKind::Link}));
    // A character outside the BMP moves byte offsets by four and UTF-16 offsets by two.
    const std::vector<HighlightSpan> plain = highlight_markdown("*x*");
    const std::vector<HighlightSpan> shifted = highlight_markdown("\xF0\x9F\x98\x80*x*");
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(shifted.size(), 1u);
    EXPECT_EQ(shifted[0].start, plain[0].start + 4);
    EXPECT_EQ(shifted[0].utf16_start, plain[0].utf16_start + 2);
    EXPECT_EQ(shifted[0].utf16_end, plain[0].utf16_end + 2);
    // An offset at the end of the text gets the text's whole UTF-16 length.
    const std::vector<HighlightSpan> front = highlight_markdown("---\ntitle: \xC3\xA9\n---");
    ASSERT_EQ(front.size(), 1u);
    EXPECT_EQ(front[0], (HighlightSpan{0, 17, 0, 16, SpanKind::FrontMatter}));
}

TEST(HighlightMarkdown, Utf16OffsetsAfterACharacterAcrossABlockBoundary)
{
    // The offset table once counted the two halves of such a character as two
    // U+FFFD, so every later span drifted one unit to the right per split.
    struct Case {
        std::string text;
        HighlightSpan span;
    };
    std::string chinese;
    for (int i = 0; i < 200; ++i) chinese += "\xE4\xB8\xAD";
    const Case cases[] = {
        {std::string(63, 'a') + "\xC3\xA9 *em*", {66, 70, 65, 69, SpanKind::Emphasis}},
        {chinese + " **bold**", {601, 609, 201, 209, SpanKind::Strong}},
    };
    for (const Case& c : cases) {
        const std::vector<HighlightSpan> spans = highlight_markdown(c.text);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0], c.span);
    }
}

TEST(HighlightMarkdown, OddBytesAreOrdinaryCharacters)
{
    // cmark would store a NUL as three bytes; the offsets after it stay exact.
    expect_goldens({
        {std::string("a\0 *b*\n\0# c\n", 12), {"Emphasis 3-6 *b*"}},
        {"\xFF\xFE *b* \x80\n# h\xC3\n", {"Emphasis 3-6 *b*", "Heading1 9-14 # h\xC3\n"}},
    });
}

TEST(HighlightMarkdown, PathologicalInputsFinish)
{
    // Deep nesting must neither recurse nor take quadratic time.
    const std::vector<std::string> texts = {
        std::string(20000, '>') + " deep\n",
        std::string(20000, '[') + "x" + std::string(20000, ']'),
        std::string(20000, '*') + "x" + std::string(20000, '*'),
        std::string(10000, '-') + "\n",
        [] {
            std::string nested;
            for (int i = 0; i < 1000; ++i) nested += std::string(static_cast<std::size_t>(i) * 2, ' ') + "- x\n";
            return nested;
        }(),
    };
    for (const std::string& text : texts) {
        const std::vector<HighlightSpan> spans = highlight_markdown(text);
        for (const HighlightSpan& span : spans) EXPECT_LE(span.end, text.size());
        EXPECT_TRUE(all_inlines_placed(text)) << text.substr(0, 20);
    }
}

TEST(HighlightMarkdown, GeneratedDocumentsPlaceEveryInline)
{
    // Random mixes of Markdown pieces: every paragraph, heading and cell must
    // be matched with its source, and every span must cover its own syntax,
    // with the UTF-16 offsets of the slow reference.
    const std::vector<std::string> pieces = {
        "*", "**", "_", "~", "~~", "`", "``", "[", "]", "(", ")", "![", "<", ">", "\\", "&amp;", "&#35;", " ", "  ",
        "\t", "\n", "\r\n", "\n\n", "a", "word", "FEAT-0001", "\xC3\xA9", "\xF0\x9F\x98\x80", "- ", "1. ", "> ", "# ",
        "---", "```", "~~~", "    ", "|", " | ", "|---|", "[ ] ", "[x] ", "<span>", "http://x.y", "<http://a.b>",
        "\"t\"", "[r]: /u\n", "[r]", "\\|", "===", "!", "\r", std::string(1, '\0'), "  - ", "> > ", "   > ",
        "\t- ", "1) ", "Foo\n===\n", "&nbsp;", "\n  ", "- [ ] ", "a\\\n", "\xE4\xB8\xAD", std::string(61, 'a')};
    std::mt19937 random(20240501);
    for (int document = 0; document < 3000; ++document) {
        std::string text;
        for (std::size_t count = random() % 40; count > 0; --count) text += pieces[random() % pieces.size()];
        ASSERT_TRUE(all_inlines_placed(text)) << text;
        const std::vector<HighlightSpan> spans = highlight_markdown(text);
        // Other block sizes of the UTF-16 table move its boundaries, not its results.
        for (const std::size_t block : {1, 2, 3, 5, 7}) {
            ASSERT_EQ(highlight_detail::highlight_markdown(text, block), spans) << "block " << block << ": " << text;
        }
        for (const HighlightSpan& span : spans) {
            const std::string_view covered = std::string_view(text).substr(span.start, span.end - span.start);
            ASSERT_LE(span.start, span.end);
            ASSERT_LE(span.end, text.size());
            ASSERT_EQ(span.utf16_start, test::utf16_reference_length(std::string_view(text).substr(0, span.start)))
                << text;
            ASSERT_EQ(span.utf16_end, test::utf16_reference_length(std::string_view(text).substr(0, span.end))) << text;
            switch (span.kind) {
            case SpanKind::Emphasis:
            case SpanKind::Strong:
            case SpanKind::Strikethrough:
            case SpanKind::InlineCode:
                ASSERT_TRUE(covered.size() >= 2 && covered.front() == covered.back() &&
                            std::string_view("*_~`").find(covered.front()) != std::string_view::npos)
                    << text;
                break;
            case SpanKind::Link:
            case SpanKind::Image:
                ASSERT_TRUE(covered.starts_with(span.kind == SpanKind::Link ? "[" : "![") || covered.starts_with("<"))
                    << text;
                ASSERT_TRUE(covered.ends_with("]") || covered.ends_with(")") || covered.ends_with(">")) << text;
                break;
            case SpanKind::TaskUnchecked:
                ASSERT_EQ(covered, "[ ]") << text;
                break;
            case SpanKind::TaskChecked:
                ASSERT_TRUE(covered == "[x]" || covered == "[X]") << text;
                break;
            case SpanKind::ItemId:
                ASSERT_TRUE(covered.starts_with("FEAT-000")) << text;
                break;
            default:
                break;
            }
        }
    }
}
