/*
 * Runs codeBlock and insertBlock through expectEdits, which takes pairs of marked texts before and
 * after, plus a callable that maps a text and a range to an edit. The lambdas fix the remaining
 * arguments, so each group of pairs shares one language or block.
 */
#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

TEST(CodeBlock, FencesSelectedLinesOrInsertsAnEmptyBlock)
{
    // The returned lambda holds only a view of the language, so the characters must outlive it;
    // string literals do.
    auto fence = [](QStringView language) {
        return [language](const QString& text, Range s) { return codeBlock(text, s, language); };
    };
    expectEdits({{u"abc‸", u"abc\n```js\n‸\n```\n"}, {u"‸", u"```js\n‸\n```\n"}, {u"«a\nb»", u"```«js»\na\nb\n```"}},
                fence(u"js"));
    // Without a language there is nothing to select, so the caret ends up right after the opening
    // backticks.
    expectEdits({{u"a\n‸b", u"a\n```\n‸\n```\nb"},
                 {u"x\na«\nb»\ny", u"x\n```‸\na\nb\n```\ny"},
                 {u"😀‸", u"😀\n```\n‸\n```\n"}},
                fence(u""));
    expectEdits({{u"«a»\r\nb", u"```«py»\na\r\n```\nb"}}, fence(u"py"));  // the CR stays with its line
}

TEST(InsertBlock, PutsTheBlockBetweenBlankLines)
{
    expectEdits({{u"ab‸cd", u"ab\n\n---‸\n\ncd"},
                 {u"ab\n\n‸", u"ab\n\n---‸\n"},
                 {u"‸", u"---‸\n"},
                 {u"\n‸x", u"\n---‸\n\nx"},
                 {u"ab\n‸\ncd", u"ab\n\n---‸\n\ncd"},
                 {u"ab\n\n«old»\n", u"ab\n\n---‸\n\n"},
                 {u"ab‸\r\ncd", u"ab\n\n---‸\n\n\r\ncd"}},
                [](const QString& text, Range s) { return insertBlock(text, s, u"---"); });
    expectEdits({{u"ab‸", u"ab\n\n```mermaid\n«graph TD»\n```\n"}}, [](const QString& text, Range s) {
        // The selection is relative to the inserted block, not to the document: it skips the 11
        // units of the opening fence line.
        return insertBlock(text, s, u"```mermaid\ngraph TD\n```", Range{11, 8});
    });
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
