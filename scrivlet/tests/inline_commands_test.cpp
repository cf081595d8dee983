#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

struct Case {
    const char16_t* input;  // ‸ caret, «…» selection
    const char16_t* marker;
    const char16_t* expected;
};

TEST(ToggleInline, WrapsUnwrapsAndInserts)
{
    const Case cases[] = {
        {u"a «b» c", u"**", u"a **«b»** c"},
        {u"a **«b»** c", u"**", u"a «b» c"},
        {u"a «**b**» c", u"**", u"a «b» c"},
        {u"« b »", u"**", u" **«b»** "},
        {u"«\tb c\u00A0»x", u"_", u"\t_«b c»_\u00A0x"},
        {u"‸", u"**", u"**«bold text»**"},
        {u"**«b»**", u"*", u"*«b»*"},          // one star on each side
        {u"**‸**", u"**", u"****«bold text»****"},  // unwrapping needs a selection
        {u"«  »", u"**", u"**‸**  "},           // nothing but white space
        {u"«****»", u"**", u"‸"},
        {u"«**»", u"**", u"**«**»**"},
        {u"x«😀»y", u"~~", u"x~~«😀»~~y"},
        {u"«e\u0301»", u"*", u"*«e\u0301»*"},
        // A marker carrying a combining mark is a different character: no unwrapping.
        {u"«*\u0301b*»", u"*", u"*«*\u0301b*»*"},
        // A space with a combining mark on it is no white space to leave outside.
        {u"« \u0301b»", u"*", u"*« \u0301b»*"},
        {u"a\r\n«b»\r\n", u"**", u"a\r\n**«b»**\r\n"},
    };
    for (const auto& c : cases) {
        const Marked doc = parseMarked(QString::fromUtf16(c.input));
        const TextEdit edit = toggleInline(doc.text, doc.selection, c.marker, u"bold text");
        EXPECT_EQ(appliedMarked(doc.text, edit), QString::fromUtf16(c.expected)) << QString::fromUtf16(c.input).toStdString();
    }
}

TEST(ToggleInline, SurrogatePairsAreNeverSplit)
{
    const QString text = u"a😀b"_qs;
    // A caret inside the pair is moved before it; a selection edge inside it takes the pair in.
    EXPECT_EQ(appliedMarked(text, toggleInline(text, {2, 0}, u"*", u"x")), u"a*«x»*😀b");
    EXPECT_EQ(appliedMarked(text, toggleInline(text, {2, 2}, u"*", u"x")), u"a*«😀b»*");
    EXPECT_EQ(appliedMarked(text, toggleInline(text, {40, 3}, u"*", u"x")), u"a😀b*«x»*");
}

TEST(Link, WritesLabelAndUrl)
{
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"see «docs» now", u"https://x.org", u"see [docs](https://x.org)‸ now"},
        {u"see ‸", u"https://x.org", u"see [«link text»](https://x.org)"},
        {u"see «docs»", u"", u"see [docs](«url»)"},
        {u"‸", u"", u"[«link text»](url)"},
    };
    for (const auto& [input, url, expected] : cases) {
        const Marked doc = parseMarked(QString::fromUtf16(input));
        EXPECT_EQ(appliedMarked(doc.text, link(doc.text, doc.selection, url)), QString::fromUtf16(expected));
    }
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
