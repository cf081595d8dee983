/*
 * Table-driven checks of codeBlock and insertBlock. Each input carries its caret (‸) or selection
 * («») in the text; parseMarked separates the two, the command produces an edit, and appliedMarked
 * renders the edited text with its new selection, so one string comparison covers both.
 */
#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

TEST(CodeBlock, FencesSelectedLinesOrInsertsAnEmptyBlock)
{
    // Columns are input, language and expected result. A selection is fenced by whole lines and
    // leaves the language selected; a caret gets an empty block with the caret inside.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"abc‸", u"js", u"abc\n```js\n‸\n```\n"},
        {u"‸", u"js", u"```js\n‸\n```\n"},
        {u"a\n‸b", u"", u"a\n```\n‸\n```\nb"},
        {u"«a\nb»", u"js", u"```«js»\na\nb\n```"},
        {u"x\na«\nb»\ny", u"", u"x\n```‸\na\nb\n```\ny"},
        {u"«a»\r\nb", u"py", u"```«py»\na\r\n```\nb"},  // the CR stays with its line
        {u"😀‸", u"", u"😀\n```\n‸\n```\n"},
    };
    for (const auto& [input, language, expected] : cases) {
        const Marked doc = parseMarked(QString::fromUtf16(input));
        EXPECT_EQ(appliedMarked(doc.text, codeBlock(doc.text, doc.selection, language)), QString::fromUtf16(expected))
            << QString::fromUtf16(input).toStdString();
    }
}

TEST(InsertBlock, PutsTheBlockBetweenBlankLines)
{
    // Only missing line breaks are added: "ab‸cd" gets two on each side, while "ab\n\n‸" already
    // has its blank line before the block.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"ab‸cd", u"ab\n\n---‸\n\ncd"},
        {u"ab\n\n‸", u"ab\n\n---‸\n"},
        {u"‸", u"---‸\n"},
        {u"\n‸x", u"\n---‸\n\nx"},
        {u"ab\n‸\ncd", u"ab\n\n---‸\n\ncd"},
        {u"ab\n\n«old»\n", u"ab\n\n---‸\n\n"},
        {u"ab‸\r\ncd", u"ab\n\n---‸\n\n\r\ncd"},
    };
    for (const auto& [input, expected] : cases) {
        const Marked doc = parseMarked(QString::fromUtf16(input));
        EXPECT_EQ(appliedMarked(doc.text, insertBlock(doc.text, doc.selection, u"---")), QString::fromUtf16(expected))
            << QString::fromUtf16(input).toStdString();
    }
}

TEST(InsertBlock, SelectsInsideTheBlock)
{
    const QString text = u"ab"_qs;
    // The range counts from the start of the block: "```mermaid\n" is 11 units long and "graph TD"
    // is 8.
    const TextEdit edit = insertBlock(text, {2, 0}, u"```mermaid\ngraph TD\n```", Range{11, 8});
    EXPECT_EQ(appliedMarked(text, edit), u"ab\n\n```mermaid\n«graph TD»\n```\n");
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
