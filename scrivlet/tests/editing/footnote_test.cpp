/*
 * Checks the three results of footnote(): the label, the definition to append and the edit that
 * inserts the reference. The first test reads label and definition for various texts, the second
 * applies the reference edit.
 */
#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

TEST(Footnote, NextNumericLabel)
{
    // Columns are text, label and definition. The label is one above the highest usable number,
    // not the first gap: [^2] leads to 3. A text already ending in a line feed gets one more,
    // others get two.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"a[^2] b[^note] c", u"3", u"\n\n[^3]: "},
        {u"x", u"1", u"\n\n[^1]: "},
        {u"x\n", u"1", u"\n[^1]: "},
        {u"", u"1", u"\n\n[^1]: "},
        {u"[^0]", u"1", u"\n\n[^1]: "},
        {u"[^007] [^3]\n", u"8", u"\n[^8]: "},
        {u"[^٣]", u"1", u"\n\n[^1]: "},  // other digits are no number
        // The largest number leaves no next label and is passed over; so is an over-long one.
        {u"[^9223372036854775807] [^4]", u"5", u"\n\n[^5]: "},
        {u"[^9223372036854775806]", u"9223372036854775807", u"\n\n[^9223372036854775807]: "},
        {u"[^99999999999999999999999999999999999999999999999999]", u"1", u"\n\n[^1]: "},
    };
    for (const auto& [text, label, definition] : cases) {
        const Footnote note = footnote(text, {0, 0});
        EXPECT_EQ(note.label, QString::fromUtf16(label)) << QString::fromUtf16(text).toStdString();
        EXPECT_EQ(note.definitionAppend, QString::fromUtf16(definition));
    }
}

TEST(Footnote, ReferenceGoesAfterTheSelection)
{
    const Marked doc = parseMarked(u"see «this» 😀"_qs);
    EXPECT_EQ(appliedMarked(doc.text, footnote(doc.text, doc.selection).reference), u"see this[^1]‸ 😀");
    const QString text = u"a😀"_qs;
    // Offset 2 lies between the two units of the emoji, so the reference goes in at 1.
    EXPECT_EQ(appliedMarked(text, footnote(text, {2, 0}).reference), u"a[^1]‸😀");
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
