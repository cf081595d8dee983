// Pins the source positions cmark-gfm 0.29.0.gfm.6 reports, construct by
// construct, so that an upgrade that changes them fails here first. The
// highlighter takes from cmark only what these tests show to be exact:
// block start lines and byte columns, block end lines where noted, and the
// string content of paragraphs, headings and table cells. Everything the
// dumps below show to be wrong (inline columns on continuation lines, code
// span columns, link ends, the lines of a paragraph before a table, trailing
// blank lines in end positions) it works out itself from the source.
#include "markdown/highlight_cmark.h"

#include <cmark-gfm-core-extensions.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace agendo::highlight_detail;

namespace {

std::string escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// One line per node: type, start line:column - end line:column (columns are
// 1-based byte offsets in the line), then the string content or literal.
std::vector<std::string> dump(std::string_view markdown)
{
    const Document document = parse_gfm(markdown);
    std::vector<std::string> lines;
    cmark_iter* iter = cmark_iter_new(document.get());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_EXIT || node == document.get()) continue;
        std::string line = cmark_node_get_type_string(node);
        line += " " + std::to_string(cmark_node_get_start_line(node)) + ":" +
                std::to_string(cmark_node_get_start_column(node)) + "-" +
                std::to_string(cmark_node_get_end_line(node)) + ":" + std::to_string(cmark_node_get_end_column(node));
        if (const char* literal = cmark_node_get_literal(node)) line += " [" + escaped(literal) + "]";
        if (is_task_item(node)) line += cmark_gfm_extensions_get_tasklist_item_checked(node) ? " checked" : " open";
        if (const std::string_view content = inline_source(node); !content.empty()) {
            line += " {" + escaped(content) + "}";
        }
        lines.push_back(line);
    }
    cmark_iter_free(iter);
    return lines;
}

using Dump = std::vector<std::string>;

}  // namespace

TEST(CmarkPositions, BlockStartsAreByteColumns)
{
    // "é" is two bytes, a tab one: columns count bytes, so they index the line directly.
    EXPECT_EQ(dump("# é *x*\n\n\té code\n\n>\tquote\n"),
              (Dump{"heading 1:1-1:8 {é *x*}", "text 1:3-1:5 [é ]", "emph 1:6-1:8", "text 1:7-1:7 [x]",
                    "code_block 3:2-4:0 [é code\\n]",
                    "block_quote 5:1-5:7", "paragraph 5:3-5:7 {quote\\n}", "text 5:3-5:7 [quote]"}));
    // A byte-order mark is skipped but still counted in the first line's columns.
    EXPECT_EQ(dump("\xEF\xBB\xBF# bom\n"), (Dump{"heading 1:4-1:8 {bom}", "text 1:6-1:8 [bom]"}));
}

TEST(CmarkPositions, LineEndings)
{
    // "\r\n" and a lone "\r" end lines; content keeps "\n" only.
    EXPECT_EQ(dump("a\r\nb\rc\n\n# h\r\n"),
              (Dump{"paragraph 1:1-3:1 {a\\nb\\nc\\n}", "text 1:1-1:1 [a]", "softbreak 0:0-0:0", "text 2:1-2:1 [b]",
                    "softbreak 0:0-0:0", "text 3:1-3:1 [c]", "heading 5:1-5:3 {h}", "text 5:3-5:3 [h]"}));
}

TEST(CmarkPositions, NulShiftsColumns)
{
    // A NUL byte is stored as U+FFFD (three bytes): later columns on its line move by two.
    EXPECT_EQ(dump(std::string("a\0 *b*\n", 7)),
              (Dump{"paragraph 1:1-1:8 {a\xEF\xBF\xBD *b*\\n}", "text 1:1-1:5 [a\xEF\xBF\xBD ]", "emph 1:6-1:8",
                    "text 1:7-1:7 [b]"}));
}

TEST(CmarkPositions, ParagraphContentIsTheInlineSource)
{
    // Continuation lines lose their container prefix and leading white space,
    // link reference definitions are removed, the start line still counts them.
    EXPECT_EQ(dump("[r]: /u\n\"t\"\nfoo *x*\n   bar\n"),
              (Dump{"paragraph 1:1-4:6 {foo *x*\\nbar\\n}", "text 1:1-1:4 [foo ]", "emph 1:5-1:7", "text 1:6-1:6 [x]",
                    "softbreak 0:0-0:0", "text 2:1-2:3 [bar]"}));
    EXPECT_EQ(dump("> a\n>  b\nlazy\n"),
              (Dump{"block_quote 1:1-3:4", "paragraph 1:3-3:4 {a\\nb\\nlazy\\n}", "text 1:3-1:3 [a]",
                    "softbreak 0:0-0:0", "text 2:3-2:3 [b]", "softbreak 0:0-0:0", "text 3:3-3:6 [lazy]"}));
}

TEST(CmarkPositions, InlineColumnsAreWrongOnContinuationLines)
{
    // Correct on the first line, but later lines take the first line's offset:
    // the second "*" is at column 9 and the third at column 6, both reported as 8.
    EXPECT_EQ(dump("  lead *x*\n   cont *y*\nnext *z*\n"),
              (Dump{"paragraph 1:3-3:8 {lead *x*\\ncont *y*\\nnext *z*\\n}", "text 1:3-1:7 [lead ]", "emph 1:8-1:10",
                    "text 1:9-1:9 [x]", "softbreak 0:0-0:0", "text 2:3-2:7 [cont ]", "emph 2:8-2:10",
                    "text 2:9-2:9 [y]", "softbreak 0:0-0:0", "text 3:3-3:7 [next ]", "emph 3:8-3:10",
                    "text 3:9-3:9 [z]"}));
}

TEST(CmarkPositions, CodeSpansAndLinkEndsAreWrong)
{
    // The code span reports its content (columns 2-2), not its backticks (1-3);
    // a link whose destination continues on later lines ends at a column counted
    // through the whole link on its first line (17), and so does the text after it.
    EXPECT_EQ(dump("`c` [l](\n  /u \"t\"\n) x\n"),
              (Dump{"paragraph 1:1-3:3 {`c` [l](\\n/u \"t\"\\n) x\\n}", "code 1:2-1:2 [c]", "text 1:4-1:4 [ ]",
                    "link 1:5-1:17", "text 1:6-1:6 [l]", "text 1:18-1:19 [ x]"}));
}

TEST(CmarkPositions, InlineStructure)
{
    // Emphasis nests outer-first, strikethrough takes one or two tildes on both
    // sides, an autolink holds its address as text, and escapes and entities
    // are decoded in text literals.
    EXPECT_EQ(dump("***e*** ~a~ ~~b~~ ~~~c~~~ <http://a.b> \\* &amp; <span>\n"),
              (Dump{"paragraph 1:1-1:54 {***e*** ~a~ ~~b~~ ~~~c~~~ <http://a.b> \\* &amp; <span>\\n}", "emph 1:1-1:7",
                    "strong 1:1-1:7", "text 1:4-1:4 [e]", "text 1:8-1:8 [ ]", "strikethrough 1:9-1:11",
                    "text 1:10-1:10 [a]", "text 1:12-1:12 [ ]", "strikethrough 1:13-1:17", "text 1:15-1:15 [b]",
                    "text 1:18-1:26 [ ~~~c~~~ ]", "link 1:27-1:38", "text 1:28-1:37 [http://a.b]",
                    "text 1:39-1:48 [ * & ]", "html_inline 1:49-1:54 [<span>]"}));
}

TEST(CmarkPositions, CodeBlocks)
{
    // Fenced: the end line is the closing fence. Unclosed at the end: the last
    // line, and the literal gains a line feed. Unclosed inside a container: the
    // line that ended the container (a blank line, or "- x", where a new block
    // starts). Indented: starts after the indentation, and the end takes in the
    // following blank line. The literal always has exactly the block's content lines.
    EXPECT_EQ(dump("```mermaid\nx\n```\n\n    ind\n\n```\nopen"),
              (Dump{"code_block 1:1-3:3 [x\\n]", "code_block 5:5-6:0 [ind\\n]", "code_block 7:1-8:4 [open\\n]"}));
    EXPECT_EQ(dump("> ```\n> code\n\nafter\n"),
              (Dump{"block_quote 1:1-2:6", "code_block 1:3-3:0 [code\\n]", "paragraph 4:1-4:5 {after\\n}",
                    "text 4:1-4:5 [after]"}));
    EXPECT_EQ(dump("- ```\n  a\n\n  b\n- x\n"),
              (Dump{"list 1:1-5:3", "item 1:1-4:3", "code_block 1:3-5:3 [a\\n\\nb\\n]", "item 5:1-5:3",
                    "paragraph 5:3-5:3 {x\\n}", "text 5:3-5:3 [x]"}));
}

TEST(CmarkPositions, HeadingsRulesHtml)
{
    // ATX content drops the markers and the end column stops before the closing
    // ones; a setext heading ends on the line after its underline (on the
    // underline at the end of the text) and starts on a link reference
    // definition before it; a rule's end takes in a following blank line; a
    // paragraph at the end of the text gains a line feed.
    EXPECT_EQ(dump("## t #\n***\n[a]: /u\nSet\n===\nx\n\nS2\n---"),
              (Dump{"heading 1:1-1:4 {t}", "text 1:4-1:4 [t]", "thematic_break 2:1-2:3", "heading 3:1-6:1 {Set\\n}",
                    "text 3:1-3:3 [Set]", "paragraph 6:1-6:1 {x\\n}", "text 6:1-6:1 [x]", "heading 8:1-9:3 {S2\\n}",
                    "text 8:1-8:2 [S2]"}));
    EXPECT_EQ(dump("<div>\nx\n</div>\n\n---\n\ny"),
              (Dump{"html_block 1:1-3:6 [<div>\\nx\\n</div>\\n]", "thematic_break 5:1-6:0", "paragraph 7:1-7:1 {y\\n}",
                    "text 7:1-7:1 [y]"}));
}

TEST(CmarkPositions, ListsAndTasks)
{
    // Items start at their marker; the box needs white space after it and
    // leaves the paragraph content. An item counts as checked when "[x]"
    // appears anywhere on its line, even after an open box.
    EXPECT_EQ(dump("  - a\n10) b\n\n- [x] c\n-\t[ ] d\n- [ ] \n- [ ]\n"),
              (Dump{"list 1:3-1:5", "item 1:3-1:5", "paragraph 1:5-1:5 {a\\n}", "text 1:5-1:5 [a]", "list 2:1-3:0",
                    "item 2:1-3:0", "paragraph 2:5-2:5 {b\\n}", "text 2:5-2:5 [b]", "list 4:1-7:5",
                    "tasklist 4:1-4:7 checked", "paragraph 4:7-4:7 {c\\n}", "text 4:7-4:7 [c]",
                    "tasklist 5:1-5:7 open", "paragraph 5:7-5:7 {d\\n}", "text 5:7-5:7 [d]", "tasklist 6:1-6:6 open",
                    "item 7:1-7:5", "paragraph 7:3-7:5 {[ ]\\n}", "text 7:3-7:5 [[ ]]"}));
    EXPECT_EQ(dump("- [ ] see [x]\n"), (Dump{"list 1:1-1:13", "tasklist 1:1-1:13 checked", "paragraph 1:7-1:13 {see [x]\\n}",
                                          "text 1:7-1:13 [see [x]]"}));
}

TEST(CmarkPositions, Tables)
{
    // Cell content is trimmed with "\|" unescaped; cell columns are wrong in an
    // indented row; rows start at the line's start inside their container.
    EXPECT_EQ(dump("| é | b\\|c |\n|---|---|\n  ä | `x\\|y` |\n\n> | q |\n> |-|\n"),
              (Dump{"table 1:1-3:15", "table_header 1:1-1:13", "table_cell 1:2-1:5 {é}", "text 1:3-1:4 [é]",
                    "table_cell 1:7-1:12 {b|c}", "text 1:8-1:10 [b|c]", "table_row 3:1-3:15",
                    "table_cell 3:1-3:3 {ä}", "text 3:1-3:2 [ä]", "table_cell 3:5-3:12 {`x|y`}", "code 3:7-3:9 [x|y]",
                    "block_quote 5:1-6:5", "table 5:3-6:5", "table_header 5:3-5:7", "table_cell 5:4-5:6 {q}",
                    "text 5:5-5:5 [q]"}));
    // Paragraph lines before a header row: the paragraph has no position and
    // the table and its header row start at the paragraph's first line.
    EXPECT_EQ(dump("foo\nbar\n| a |\n|---|\n| b |\n"),
              (Dump{"paragraph 0:0-0:0 {foo\\nbar}", "text 0:0-0:2 [foo]", "softbreak 0:0-0:0", "text 1:0-1:2 [bar]",
                    "table 1:1-5:5", "table_header 1:1-1:13", "table_cell 1:10-1:12 {a}", "text 1:11-1:11 [a]",
                    "table_row 5:1-5:5", "table_cell 5:2-5:4 {b}", "text 5:3-5:3 [b]"}));
}
