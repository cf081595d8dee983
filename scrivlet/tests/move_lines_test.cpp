#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

TEST(MoveLines, SwapsWithTheNeighbourLine)
{
    const std::tuple<const char16_t*, bool, const char16_t*> cases[] = {
        {u"a\nb‸", true, u"b‸\na"},
        {u"a‸\nb", false, u"b\na‸"},
        {u"a‸\nb", true, u"nothing"},
        {u"a\nb‸", false, u"nothing"},
        {u"‸", true, u"nothing"},
        {u"x\n«a\nb»\ny\n", true, u"«a\nb»\nx\ny\n"},
        {u"x\n«a\nb»\ny\n", false, u"x\ny\n«a\nb»\n"},
        {u"a\n‸", true, u"‸\na"},           // the empty last line
        {u"a\n\nb‸", true, u"a\nb‸\n"},
        // CR LF stays whole when the last line takes the line break of the one above.
        {u"a\r\nb‸", true, u"b‸\r\na"},
        {u"a‸\r\nb", false, u"b\r\na‸"},
        {u"a\r\nb‸\r\nc", true, u"b‸\r\na\r\nc"},
        {u"😀\nb‸", true, u"b‸\n😀"},
    };
    for (const auto& [input, up, expected] : cases) {
        const Marked doc = parseMarked(QString::fromUtf16(input));
        EXPECT_EQ(appliedMarked(doc.text, moveLines(doc.text, doc.selection, up)), QString::fromUtf16(expected))
            << QString::fromUtf16(input).toStdString() << (up ? " up" : " down");
    }
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
