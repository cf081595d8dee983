/*
 * Checks how the box of a task is found from a position on its line, and how it is flipped.
 * taskBox gives the range of the box's three units, or nothing if the line is not a list item with
 * a box. toggleTaskBox is run over marked strings by expectEdits.
 */
#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

TEST(TaskBox, TheBoxOfTheLineHoldingThePosition)
{
    // In `  12. [x] b` the marker takes units 2 to 4 and a space unit 5, so the box is {6, 3} even
    // for a position inside the marker.
    const std::tuple<const char16_t*, qsizetype, std::optional<Range>> cases[] = {
        {u"- [ ] buy", 0, Range{2, 3}},
        {u"- [ ] buy", 9, Range{2, 3}},
        {u"  12. [x] b", 4, Range{6, 3}},
        {u"*\t[X]", 1, Range{2, 3}},  // a box that ends the line
        {u"a\n+ [ ] b\nc", 3, Range{4, 3}},
        {u"a\n+ [ ] b\nc", 0, std::nullopt},
        {u"- [ ] b\r\n", 2, Range{2, 3}},
        {u"- [ ] b", 99, Range{2, 3}},  // clamped into the text
        {u"-[ ] no spacing", 0, std::nullopt},
        {u"[ ] no marker", 0, std::nullopt},
        {u"- [y] other", 0, std::nullopt},
        {u"- plain item", 0, std::nullopt},
        {u"", 0, std::nullopt},
    };
    for (const auto& [text, position, expected] : cases) {
        EXPECT_EQ(taskBox(text, position), expected) << QString::fromUtf16(text).toStdString() << " at " << position;
    }
}

TEST(ToggleTaskBox, ChecksAnOpenBoxAndEmptiesADoneOne)
{
    // The caret lands right behind the box, wherever on the line it was. Unlike toggleTask, this
    // gives no edit for a line without a box.
    expectEdits({{u"- [ ] b‸uy", u"- [x]‸ buy"},
                 {u"‸1) [X] done", u"1) [ ]‸ done"},
                 {u"  * [x] a [x] b‸", u"  * [ ]‸ a [x] b"},  // only the item's own box
                 {u"x\n- [ ]‸", u"x\n- [x]‸"},
                 {u"- [ ] 😀‸\r\nnext", u"- [x]‸ 😀\r\nnext"},
                 {u"plain‸", u"nothing"},
                 {u"- item‸", u"nothing"}},
                [](const QString& text, Range caret) { return toggleTaskBox(text, caret.location); });
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
