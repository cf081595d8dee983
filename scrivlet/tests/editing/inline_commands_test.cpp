#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

auto toggle(QStringView marker)
{
    return [marker](const QString& text, Range s) { return toggleInline(text, s, marker, u"bold text"); };
}

TEST(ToggleInline, WrapsUnwrapsAndInserts)
{
    expectEdits({{u"a «b» c", u"a **«b»** c"},
                 {u"a **«b»** c", u"a «b» c"},
                 {u"a «**b**» c", u"a «b» c"},
                 {u"« b »", u" **«b»** "},
                 {u"‸", u"**«bold text»**"},
                 {u"**‸**", u"****«bold text»****"},  // unwrapping needs a selection
                 {u"«  »", u"**‸**  "},               // nothing but white space
                 {u"«****»", u"‸"},
                 {u"«**»", u"**«**»**"},
                 {u"a\r\n«b»\r\n", u"a\r\n**«b»**\r\n"}},
                toggle(u"**"));
    expectEdits({{u"**«b»**", u"*«b»*"},  // one star on each side
                 {u"«e\u0301»", u"*«e\u0301»*"},
                 // A marker carrying a combining mark is another character: nothing to unwrap.
                 {u"«*\u0301b*»", u"*«*\u0301b*»*"},
                 // A space carrying a combining mark is no white space to leave outside.
                 {u"« \u0301b»", u"*« \u0301b»*"}},
                toggle(u"*"));
    expectEdits({{u"«\tb c\u00A0»x", u"\t_«b c»_\u00A0x"}}, toggle(u"_"));
    expectEdits({{u"x«😀»y", u"x~~«😀»~~y"}}, toggle(u"~~"));
}

TEST(ToggleInline, LineBreaksAtTheSelectionsEdgesStayOutside)
{
    // A whole line taken with its break (Shift+Down) must not push the closing marker onto the next line.
    expectEdits({{u"«one\n»two", u"**«one»**\ntwo"},
                 {u"«one\r\n»two", u"**«one»**\r\ntwo"},
                 {u"a\n«\nb\nc\n»", u"a\n\n**«b\nc»**\n"},
                 {u"«one\u2029»two", u"**«one»**\u2029two"},
                 {u"« \n»x", u"**‸** \nx"}},
                toggle(u"**"));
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
    auto withUrl = [](const QString& text, Range s) { return link(text, s, u"https://x.org"); };
    auto withoutUrl = [](const QString& text, Range s) { return link(text, s, u""); };
    expectEdits(
        {{u"see «docs» now", u"see [docs](https://x.org)‸ now"}, {u"see ‸", u"see [«link text»](https://x.org)"}},
        withUrl);
    expectEdits({{u"see «docs»", u"see [docs](«url»)"}, {u"‸", u"[«link text»](url)"}}, withoutUrl);
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
