/*
 * Checks the edit that breaks a list item or quote at the caret and starts the next one: the new
 * marker, the new numbers of the items below, and the end of an empty item. Most tests hand marked
 * strings to expectContinuations, which runs listContinuation at the caret. The renumbering is
 * also called directly on generated lists and compared with a plain line-by-line walk. Small
 * tables at the end cover isListLine and stripPrefix.
 */
#include <scrivlet/markdown_editing.h>

#include "editing/markdown_editing_internal.h"
#include "marked_text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <limits>

namespace scrivlet::MarkdownEditing {
namespace {

// The expected text `nothing` stands for no edit being returned, as opposed to an edit that leaves
// the text as it was.
void expectContinuations(std::initializer_list<EditCase> cases)
{
    expectEdits(cases, [](const QString& text, Range caret) { return listContinuation(text, caret.location); });
}

TEST(ListContinuation, ContinuesItems)
{
    // The new line copies indent, bullet and spacing, and opens a checked box again. A number goes
    // up by one and is written without leading zeros, so `01.` is followed by `2.`. Text after the
    // caret moves behind the new marker.
    expectContinuations({
        {u"- apple‸", u"- apple\n- ‸"},
        {u"  * a‸b", u"  * a\n  * ‸b"},
        {u"+   a‸", u"+   a\n+   ‸"},           // spacing as typed
        {u"- [x] done‸", u"- [x] done\n- [ ] ‸"},
        {u"- [ ]‸", u"- [ ]\n- ‸"},           // no space after the box: no task box
        {u"1) a‸\n2) b", u"1) a\n2) ‸\n3) b"},
        {u"01. a‸", u"01. a\n2. ‸"},
        {u"9. a‸", u"9. a\n10. ‸"},
        {u"٣. a‸", u"٣. a\n٣. ‸"},            // other digits: copied like a bullet
        {u"x\n- a‸\ny", u"x\n- a\n- ‸\ny"},
        {u"- 😀‸", u"- 😀\n- ‸"},
        {u"- e\u0301‸x", u"- e\u0301\n- ‸x"},
        {u"\u3000- a‸", u"\u3000- a\n\u3000- ‸"},
        {u"```\n- a‸\n```", u"```\n- a\n- ‸\n```"},  // the editor, not this, skips code blocks
    });
}

TEST(ListContinuation, CaretInsideASurrogatePairMovesBeforeIt)
{
    // Position 4 lies between the two halves of the emoji. Breaking there would leave half a
    // character on either line, so the break goes to 3.
    const QString text = u"- a😀"_qs;  // the emoji is units 3 and 4
    EXPECT_EQ(appliedMarked(text, listContinuation(text, 4)), u"- a\n- ‸😀");
}

TEST(ListContinuation, RenumbersFollowingOrderedItems)
{
    // Following items are counted on from the new one, not raised by one: after `1. a` the new
    // item is 2, and an old `3. b` keeps its 3. Lines nested deeper are passed over, while a blank
    // line or a bullet at the same indent ends the walk. An item keeps its own delimiter, so `2)`
    // becomes `3)`.
    expectContinuations({
        {u"1. a‸\n2. b\n3. c", u"1. a\n2. ‸\n3. b\n4. c"},
        {u"1. a‸\n  nested\n2. b\n\n5. c", u"1. a\n2. ‸\n  nested\n3. b\n\n5. c"},
        {u"1. a‸\n\t- sub\n   2. deeper\n2. b", u"1. a\n2. ‸\n\t- sub\n   2. deeper\n3. b"},
        {u"1. a‸\n- b\n3. c", u"1. a\n2. ‸\n- b\n3. c"},
        {u"1. a‸\n3. b", u"1. a\n2. ‸\n3. b"},
        {u"1. a‸\n2. b\n x\n3. c", u"1. a\n2. ‸\n3. b\n x\n3. c"},  // one space more stops the walk
        {u"  1. a‸\n  2. b\n3. c", u"  1. a\n  2. ‸\n  3. b\n3. c"},
        {u"1. a‸\n2) [x] b", u"1. a\n2. ‸\n3) [x] b"},
        {u"1. a‸\n2. b\n", u"1. a\n2. ‸\n3. b\n"},
    });
}

TEST(ListContinuation, EndsEmptyItemsAndQuotes)
{
    // An empty item first moves out by one step, a tab or up to four spaces, so six spaces leave
    // two. Only without an indent does it lose its marker. An empty quote ends at once.
    expectContinuations({
        {u"- ‸", u"‸"},
        {u"a\n- ‸\nb", u"a\n‸\nb"},
        {u"    - ‸", u"- ‸"},
        {u"      - ‸", u"  - ‸"},
        {u"\t\t- ‸", u"\t- ‸"},
        {u"  1. ‸", u"1. ‸"},
        {u"  - [ ] ‸", u"- [ ] ‸"},
        {u"> quote‸", u"> quote\n> ‸"},
        {u"  >qu‸ote", u"  >qu\n  >‸ote"},
        {u"> ‸", u"‸"},
        {u">‸", u"‸"},
        {u">‸ x", u">\n> ‸ x"},  // a caret inside the quote prefix splits it
    });
}

TEST(ListContinuation, GivesNothingOutsideListsAndInsideMarkers)
{
    // A caret before the item's text, in the marker or the box, gives no edit, and neither does a
    // dash without spacing after it.
    expectContinuations({
        {u"plain text‸", u"nothing"},
        {u"-‸ item", u"nothing"},
        {u"‸- item", u"nothing"},
        {u"- [‸ ] a", u"nothing"},
        {u"‸", u"nothing"},
        {u"-item‸", u"nothing"},
    });
}

TEST(ListContinuation, CrLfText)
{
    // The added break is a bare line feed even in CR LF text. The old CR stays in front of its own
    // line feed and so ends up after the new item.
    expectContinuations({
        {u"- a‸\r\nb", u"- a\n- ‸\r\nb"},
        {u"- ‸\r\nb", u"‸\r\nb"},
        {u"> ‸\r\nb", u"‸\r\nb"},
        {u"> a‸\r\n", u"> a\n> ‸\r\n"},
        {u"1. a‸\r\n2. b\r\n\r\n5. c", u"1. a\n2. ‸\r\n3. b\r\n\r\n5. c"},
        {u"1. a‸\r\n  \r\n2. b", u"1. a\n2. ‸\r\n  \r\n2. b"},  // a blank CR LF line stops the walk
    });
}

TEST(ListContinuation, NumbersAtTheTopOfTheRange)
{
    // 9223372036854775807 is the largest qint64. An item with that number is continued with the
    // same one, and a longer number is copied as it stands. In the third case `b` takes the
    // largest number, so the walk ends and `c` keeps its 1.
    expectContinuations({
        {u"9223372036854775807. a‸", u"9223372036854775807. a\n9223372036854775807. ‸"},
        {u"9223372036854775806. a‸\n1. b", u"9223372036854775806. a\n9223372036854775807. ‸\n1. b"},
        {u"9223372036854775805. a‸\n1. b\n1. c",
         u"9223372036854775805. a\n9223372036854775806. ‸\n9223372036854775807. b\n1. c"},
        {u"99999999999999999999. a‸", u"99999999999999999999. a\n99999999999999999999. ‸"},
    });
}

TEST(ListContinuation, ReplacesOnlyWhatChanges)
{
    const QString text = u"x\n1. a\n3. b"_qs;
    // The caret at 6 is the end of `1. a`. Since `3. b` already has the right number, the edit
    // covers only units 2 to 6, the item itself.
    const auto unchanged = listContinuation(text, 6);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->range, (Range{2, 4}));
    // Here `2. b` must become 3, so the range runs from 0 to the end of that line at 9, leaving
    // out the blank line and `z`.
    const QString renumber = u"1. a\n2. b\n\nz"_qs;
    const auto renumbered = listContinuation(renumber, 4);
    ASSERT_TRUE(renumbered);
    EXPECT_EQ(renumbered->range, (Range{0, 9}));
    EXPECT_EQ(renumbered->replacement, u"1. a\n2. \n3. b");
}

// The walk as written out with the list pattern, line by line: the reference the fast
// renumbering must agree with.
QString referenceRenumbered(QStringView text, qsizetype after, QStringView indent, qint64 next)
{
    QString output;
    bool changed = false;
    // `p` stands on the line feed before the line to be looked at, so `after` has to be a line
    // end; at any other character the loop doesn't start.
    qsizetype p = after;
    bool exhausted = false;
    while (p < text.size() && text[p] == u'\n') {
        qsizetype q = text.indexOf(u'\n', p + 1);
        if (q < 0) q = text.size();
        const QStringView line = text.sliced(p + 1, q - p - 1);
        // The pattern sees the line without its CR, but the output is built from `line`, so CR LF
        // endings survive.
        const QStringView content = line.endsWith(u'\r') ? line.chopped(1) : line;
        const auto match = listRegex().firstMatch(content);
        // A marker for which markerNumber gives nothing falls through to the checks below. At the
        // same indent it ends the walk there, as its line is neither blank nor nested.
        if (match && content.first(match->group(indentGroup).length) == indent
            && markerNumber(content.sliced(match->group(markerGroup).location, match->group(markerGroup).length))) {
            if (exhausted) break;
            const qsizetype markerEnd = match->group(markerGroup).end();
            const QString renumbered =
                indent.toString() + QString::number(next) + content[markerEnd - 1] + line.sliced(markerEnd).toString();
            // One line that differs is enough for an edit; if none does, the result is empty even
            // though lines were walked.
            changed = changed || renumbered != line;
            output += u'\n' + renumbered;
            exhausted = next == std::numeric_limits<qint64>::max();
            ++next;
            p = q;
            continue;
        }
        // An empty line counts as blank too, since all_of is true for no characters.
        const bool blank = std::all_of(content.begin(), content.end(), [](QChar c) {
            return c == u'\t' || c.category() == QChar::Separator_Space;
        });
        if (blank) break;
        // Nested means at least two spaces or one tab beyond the indent. With an indent of two
        // spaces, four pass and three end the walk.
        if (!content.startsWith(indent.toString() + u"  "_qs) && !content.startsWith(indent.toString() + u'\t')) break;
        output += u'\n' + line.toString();
        p = q;
    }
    // Text and walked length are joined in one string, so a single comparison checks both.
    return changed ? output + u'|' + QString::number(p - after) : QString();
}

TEST(ListContinuation, RenumberingAgreesWithTheListPatternLineByLine)
{
    // Entries listed twice are picked twice as often, here no indent and below the single space,
    // so that enough lines continue the list.
    const QStringList indents = {u""_qs, u""_qs, u" "_qs, u"  "_qs, u"\t"_qs, u"    "_qs, u"\u3000"_qs};
    const QStringList markers = {u"1."_qs,
                                 u"4."_qs,
                                 u"2)"_qs,
                                 u"2."_qs,
                                 u"007."_qs,
                                 u"-"_qs,
                                 u"*"_qs,
                                 u"٣."_qs,
                                 u"1٣."_qs,
                                 u"12"_qs,
                                 u"9223372036854775807."_qs,
                                 u"99999999999999999999."_qs,
                                 u"3.x"_qs};
    const QStringList spacings = {u" "_qs, u" "_qs, u"\t"_qs, u"\u00A0"_qs, u""_qs, u"\u2003 "_qs};
    const QStringList contents = {u"a"_qs, u""_qs, u"[ ] b"_qs, u"c\r"_qs};
    // The fixed seed makes the same texts on every run, so a failing round can be repeated.
    // Unsigned arithmetic wraps around, as the generator needs.
    uint32_t seed = 12345;
    auto pick = [&](const QStringList& list) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps, so they are shifted out before
        // the remainder is taken.
        return list[qsizetype((seed >> 8) % uint32_t(list.size()))];
    };
    int renumbered = 0;
    for (int round = 0; round < 3000; ++round) {
        QString text = u"1. first"_qs;
        for (int line = 0; line < 6; ++line) {
            seed = seed * 1664525u + 1013904223u;
            if ((seed >> 12) % 9 == 0) text += u"\n"_qs;
            else text += u'\n' + pick(indents) + pick(markers) + pick(spacings) + pick(contents);
        }
        for (const QString& indent : {u""_qs, u"  "_qs}) {
            QString actual;
            // `1. first` has eight units, so 8 is the line feed behind it, and 2 is the number the
            // next item should get.
            const qsizetype length = renumberFollowing(text, 8, indent, 2, actual);
            const QString expected = referenceRenumbered(text, 8, indent, 2);
            ASSERT_EQ(length == 0 ? QString() : actual + u'|' + QString::number(length), expected)
                << text.toStdString();
            renumbered += length > 0;
        }
    }
    EXPECT_GT(renumbered, 300);  // the generated lists do exercise the renumbering
}

TEST(IsListLine, OnlyTheFirstLineCounts)
{
    EXPECT_TRUE(isListLine(u"- a"));
    EXPECT_TRUE(isListLine(u"  12) b\nmore"));
    EXPECT_TRUE(isListLine(u"*\tx"));
    EXPECT_FALSE(isListLine(u"x\n- a"));
    EXPECT_FALSE(isListLine(u"-a"));
    EXPECT_FALSE(isListLine(u""));
}

TEST(StripPrefix, SplitsIndentFromBody)
{
    // A task box goes together with its bullet, and a line without a marker is still split after
    // its white space.
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"  - [x] a", u"  ", u"a"}, {u"3. b", u"", u"b"}, {u" > q", u" ", u"q"}, {u"\t plain", u"\t ", u"plain"},
    };
    for (const auto& [line, indent, body] : cases) {
        const StrippedLine stripped = stripPrefix(line);
        EXPECT_EQ(stripped.indent, QStringView(indent));
        EXPECT_EQ(stripped.body, QStringView(body));
    }
}

}  // namespace
}  // namespace scrivlet::MarkdownEditing
