/*
 * Checks the commands that rewrite whole lines of a Markdown text: headings, list and quote
 * prefixes, task boxes and indentation, along with the range of lines a selection touches. The
 * commands are wrapped in lambdas that take the text and a selection, and expectEdits runs them
 * over pairs of marked strings. In these, ‸ is a caret and « » enclose a selection, so a case
 * fixes both the new text and where the selection ends up.
 */
#include <scrivlet/markdown_editing.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::MarkdownEditing {
namespace {

TEST(LineRange, CoversTouchedLinesWithoutTheLastLineFeed)
{
    // Ranges are {location, length} in UTF-16 units. {0, 8} in the third case ends right at the
    // start of `ghi`, which doesn't count as touched, so the result stops at 7, before the line
    // feed. U+2028 ends a line too: a caret at 2 gives only the `b`. A range beyond the text, as
    // {-4, 99}, is cut to it.
    const std::tuple<const char16_t*, Range, Range> cases[] = {
        {u"abc\ndef", {0, 4}, {0, 3}},
        {u"abc\ndef\n", {5, 0}, {4, 3}},
        {u"abc\ndef\nghi", {0, 8}, {0, 7}},
        {u"abc\ndef\nghi", {1, 5}, {0, 7}},
        {u"abc\ndef\n", {8, 0}, {8, 0}},
        {u"abc\r\ndef", {0, 5}, {0, 4}},  // the CR of CR LF stays inside
        {u"abc\r\ndef", {6, 0}, {5, 3}},
        {u"a\u2028b", {2, 0}, {2, 1}},
        {u"abc", {-4, 99}, {0, 3}},
    };
    for (const auto& [text, selection, expected] : cases) EXPECT_EQ(lineRange(text, selection), expected);
}

TEST(SetHeading, SetsReplacesAndRemovesMarkers)
{
    auto heading = [](int level) {
        return [level](const QString& text, Range s) { return setHeading(text, s, level); };
    };
    // The marker goes only if the touched lines all have the wanted level; otherwise they are all
    // set to it, as `## a` with `### b` shows. Seven # signs are no heading, so they stay as text
    // behind the new marker.
    expectEdits({{u"Title‸", u"## Title‸"},
                 {u"T‸itle", u"## T‸itle"},
                 {u"## Title‸", u"Title‸"},
                 {u"#\tTitle‸", u"## Title‸"},
                 {u"####### x‸", u"## ####### x‸"},
                 {u"«a\n»\nb", u"«## a»\n\nb"},  // a selection ending after a line feed
                 {u"«a\nb»", u"«## a\n## b»"},
                 {u"«## a\n## b»", u"«a\nb»"},
                 {u"«## a\n### b»", u"«## a\n## b»"},
                 {u"x\r\nab‸\r\n", u"x\r\n## ab‸\r\n"},
                 {u"é\u0301‸", u"## é\u0301‸"}},
                heading(2));
    expectEdits({{u"## Title‸", u"### Title‸"}}, heading(3));
    expectEdits({{u"# Title‸", u"Title‸"}, {u"plain‸", u"plain‸"}}, heading(0));
    // An empty line inside a heading block gets a marker, unlike the blank lines of a list block
    // below.
    expectEdits({{u"«a\n»", u"«# a»\n"}, {u"«a\n\n»b", u"«# a\n# »\nb"}}, heading(1));
    // Levels outside 0...6 are clamped.
    expectEdits({{u"a‸", u"###### a‸"}}, heading(9));
    expectEdits({{u"# a‸", u"a‸"}}, heading(-1));
}

TEST(ToggleLineStyle, AppliesReplacesAndRemovesStyles)
{
    auto style = [](LineStyle s) { return [s](const QString& text, Range r) { return toggleLineStyle(text, r, s); }; };
    // Numbers count only lines with text, so `a`, blank, `b` become 1 and 2. Removal asks for the
    // kind of marker, not its number or delimiter: `3)` and `7.` are both numbered already.
    expectEdits({{u"«a\n\nb»", u"«1. a\n\n2. b»"},
                 {u"«1. a\n\n2. b»", u"«a\n\nb»"},
                 {u"«3) a\n7. b»", u"«a\nb»"},
                 {u"«- a\nb»", u"«1. a\n2. b»"},
                 {u"  x‸", u"  1. x‸"}},
                style(LineStyle::Numbered));
    // A task is not a plain bullet here, so the first case drops the box and keeps the dash
    // instead of removing the prefix.
    expectEdits({{u"- [ ] a‸", u"- a‸"},
                 {u"‸", u"- ‸"},
                 {u"«\n  \n»", u"«\n  »\n"},  // a block of blank lines gets no prefixes
                 {u"«- a\n* b»", u"«a\nb»"},
                 {u"«- a\nb»", u"«- a\n- b»"},
                 {u"\t> q‸", u"\t- q‸"},
                 {u"😀‸x", u"- 😀‸x"},
                 {u"```\n«a\nb»\n```", u"```\n«- a\n- b»\n```"}},  // fences are not looked at
                style(LineStyle::Bullet));
    expectEdits({{u"- a‸", u"> a‸"}, {u"«> a\n>b»", u"«a\nb»"}}, style(LineStyle::Quote));
    // In a mixed block the prefixes are written anew, so the checked box of `b` comes back open.
    expectEdits({{u"«a\n- [x] b»", u"«- [ ] a\n- [ ] b»"}, {u"«- [ ] a\n* [X] b»", u"«a\nb»"}},
                style(LineStyle::Task));
}

TEST(ToggleTask, ChecksUnchecksOrCreatesTasks)
{
    auto task = [](const QString& text, Range s) { return toggleTask(text, s.location); };
    // An existing box flips and keeps its bullet. A line without one has its prefix replaced, so
    // `1. item` loses its number.
    expectEdits({{u"  - [ ] buy‸", u"  - [x] buy‸"},
                 {u"* [X] done‸", u"* [ ] done‸"},
                 {u"+ [x] a [x] b‸", u"+ [ ] a [x] b‸"},
                 {u"1. item‸", u"- [ ] item‸"},
                 {u"pla‸in", u"- [ ] pla‸in"},
                 {u"> quote‸", u"- [ ] quote‸"},
                 {u"‸", u"- [ ] ‸"},
                 {u"a\n- [ ] b‸\nc", u"a\n- [x] b‸\nc"},
                 {u"- [ ] b‸\r\nc", u"- [x] b‸\r\nc"},
                 {u"‸1234567. a", u"‸- [ ] a"},  // the caret never moves before the line
                 {u"- [ ] 😀‸", u"- [x] 😀‸"}},
                task);
}

TEST(ShiftLines, IndentsAndOutdents)
{
    // The lambda keeps only a view of the unit, so the unit must outlive it; the string literals
    // passed below do.
    auto indent = [](QStringView unit) {
        return [unit](const QString& text, Range s) { return shiftLines(text, s, false, unit); };
    };
    auto outdent = [](QStringView unit) {
        return [unit](const QString& text, Range s) { return shiftLines(text, s, true, unit); };
    };
    expectEdits({{u"«a\n\nb»", u"«    a\n\n    b»"}, {u"‸", u"    ‸"}, {u"a‸b", u"    a‸b"}}, indent(u"    "));
    expectEdits({{u"- a‸", u"\t- a‸"}}, indent(u"\t"));
    // One call takes off a single tab or at most four spaces: six spaces leave two, and a tab
    // followed by two spaces leaves the spaces.
    expectEdits({{u"  a‸", u"a‸"},
                 {u"\ta‸", u"a‸"},
                 {u"      a‸", u"  a‸"},
                 {u"«  a\n\tb\nc»", u"«a\nb\nc»"},
                 {u"\t  a‸", u"  a‸"},
                 {u"a‸", u"a‸"},
                 {u"  ‸a", u"‸a"}},  // never before the line start
                outdent(u"    "));
    // A unit of one tab removes one space.
    expectEdits({{u"   a‸", u"  a‸"}}, outdent(u"\t"));
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
