#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

auto move(bool up)
{
    return [up](const QString& text, Range s) { return moveLines(text, s, up); };
}

TEST(MoveLines, SwapsWithTheLineAbove)
{
    expectEdits({{u"a\nb‸", u"b‸\na"},
                 {u"a‸\nb", u"nothing"},
                 {u"‸", u"nothing"},
                 {u"x\n«a\nb»\ny\n", u"«a\nb»\nx\ny\n"},
                 {u"a\n‸", u"‸\na"},  // the empty last line
                 {u"a\n\nb‸", u"a\nb‸\n"},
                 {u"😀\nb‸", u"b‸\n😀"},
                 // CR LF stays whole when the last line takes the line break of the one above.
                 {u"a\r\nb‸", u"b‸\r\na"},
                 {u"a\r\nb‸\r\nc", u"b‸\r\na\r\nc"}},
                move(true));
}

TEST(MoveLines, SwapsWithTheLineBelow)
{
    expectEdits({{u"a‸\nb", u"b\na‸"},
                 {u"a\nb‸", u"nothing"},
                 {u"x\n«a\nb»\ny\n", u"x\ny\n«a\nb»\n"},
                 {u"a‸\r\nb", u"b\r\na‸"}},
                move(false));
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
