/*
 * Follows a Markdown table from single lines to a parsed MarkdownTable and back to formatted text.
 * The first tests cover the line rules, which decide where cells split and which lines are rows or
 * delimiter rows; the parsing tests build on them. The rest set cells, alignments and layout hints
 * on a table and compare the exact output, so a change in padding or minimum width shows up in
 * many of them. Most formatting tests start from the same small table, made new for each use.
 */
#include <scrivlet/display_width.h>
#include <scrivlet/markdown_table.h>

#include "marked_text.h"
#include "table_test_support.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using Alignments = std::vector<TableAlignment>;
constexpr auto None = TableAlignment::None;
constexpr auto Left = TableAlignment::Left;
constexpr auto Center = TableAlignment::Center;
constexpr auto Right = TableAlignment::Right;

// Returned by value, so a test may change its table freely. The expected widths come from Apple,
// 5, and Qty, 3.
MarkdownTable nameQty()
{
    return MarkdownTable({u"Name"_qs, u"Qty"_qs}, Alignments{Left, Right}, {{u"Apple"_qs, u"3"_qs}, {u"Kiwi"_qs, u"12"_qs}});
}

TEST(MarkdownTable, AlignmentRawValues)
{
    // Each alignment must survive the way to its raw value and back; the lookup is case-sensitive,
    // as "Left" below shows.
    for (TableAlignment a : allTableAlignments) EXPECT_EQ(tableAlignment(rawValue(a)), a);
    EXPECT_EQ(rawValue(Center), u"center"_qs);
    EXPECT_EQ(tableAlignment(u"Left"), std::nullopt);
    EXPECT_EQ(tableAlignment(u""), std::nullopt);
}

TEST(MarkdownTable, SplitsRows)
{
    // Outer pipes are optional and cells are trimmed, including the wide space U+3000. An escaped
    // pipe keeps its backslash and cannot close the row, while a pipe between backticks still
    // splits. Even an empty line yields one empty cell, so the result is never empty here.
    const struct {
        QString line;
        TableRow cells;
    } cases[] = {
        {u"| a | b |"_qs, {u"a"_qs, u"b"_qs}},
        {u"a | b"_qs, {u"a"_qs, u"b"_qs}},
        {u"|a|b|"_qs, {u"a"_qs, u"b"_qs}},
        {u"|"_qs, {u""_qs}},
        {u""_qs, {u""_qs}},
        {u"| x \\| y |"_qs, {u"x \\| y"_qs}},
        {u"| `a|b` | c |"_qs, {u"`a"_qs, u"b`"_qs, u"c"_qs}},
        {u"| a \\|"_qs, {u"a \\|"_qs}},
        {u"  | a |  | c\u3000|\t"_qs, {u"a"_qs, u""_qs, u"c"_qs}},
    };
    for (const auto& c : cases) EXPECT_EQ(MarkdownTable::splitRow(c.line), c.cells) << c.line.toStdString();
}

TEST(MarkdownTable, LineTests)
{
    EXPECT_FALSE(MarkdownTable::hasUnescapedPipe(u"a \\| b"));
    // In the text this is two backslashes and a pipe: the first backslash escapes the second,
    // which leaves the pipe free to split.
    EXPECT_TRUE(MarkdownTable::hasUnescapedPipe(u"a \\\\| b"));
    EXPECT_FALSE(MarkdownTable::hasUnescapedPipe(u"no pipe"));

    EXPECT_TRUE(MarkdownTable::looksLikeRow(u"a | b"));
    // A line that opens a code fence is no row even with a pipe in it, and indentation does not
    // change that.
    EXPECT_FALSE(MarkdownTable::looksLikeRow(u"```js | x"));
    EXPECT_FALSE(MarkdownTable::looksLikeRow(u"  ~~~ | y"));
    EXPECT_FALSE(MarkdownTable::looksLikeRow(u"a \\| b"));

    // One dash is enough, with a colon at either end for the alignment. A line without a pipe, an
    // empty cell, a cell of colons only or a gap between dashes makes the whole line fail.
    const struct {
        QString line;
        std::optional<Alignments> alignments;
    } delimiters[] = {
        {u"|-|"_qs, Alignments{None}},
        {u"| :-- | --: | :-: |"_qs, Alignments{Left, Right, Center}},
        {u"---|---"_qs, Alignments{None, None}},
        {u"| --- | |"_qs, std::nullopt},
        {u"| : |"_qs, std::nullopt},
        {u"| :: |"_qs, std::nullopt},
        {u"---"_qs, std::nullopt},
        {u"| --- | a |"_qs, std::nullopt},
        {u"| -- - |"_qs, std::nullopt},
    };
    for (const auto& d : delimiters) {
        EXPECT_EQ(MarkdownTable::delimiterAlignments(d.line), d.alignments) << d.line.toStdString();
        // The yes-or-no test must agree with the parser on the same line.
        EXPECT_EQ(MarkdownTable::isDelimiterRow(d.line), d.alignments.has_value());
    }
}

TEST(MarkdownTable, ParsesLines)
{
    // The line without a pipe is skipped, not made a row. The last row has three cells, so the
    // table gets three columns: header and shorter row are filled with empty cells and the new
    // column has no alignment.
    const MarkdownTable table =
        tableOf({u"| h1 | h2 |"_qs, u"|:---|---:|"_qs, u"| 1 |"_qs, u"text"_qs, u"| 2 | x | y |"_qs});
    EXPECT_EQ(table.header, (TableRow{u"h1"_qs, u"h2"_qs, u""_qs}));
    EXPECT_EQ(table.alignments, (Alignments{Left, Right, None}));
    EXPECT_EQ(table.rows, (std::vector<TableRow>{{u"1"_qs, u""_qs, u""_qs}, {u"2"_qs, u"x"_qs, u"y"_qs}}));

    // Four ways to fail: no second line, a header without a pipe, a second line that is no
    // delimiter row, and a header that opens a fence.
    EXPECT_FALSE(parseLines({u"| a | b |"_qs}));
    EXPECT_FALSE(parseLines({u"a b"_qs, u"|---|"_qs}));
    EXPECT_FALSE(parseLines({u"| a |"_qs, u"| b |"_qs}));
    EXPECT_FALSE(parseLines({u"```| a |"_qs, u"|---|"_qs}));
}

TEST(MarkdownTable, ParsesTextSkippingBlankLines)
{
    // Blank lines may come before the header and even between header and delimiter row, and one
    // holding only spaces counts as blank.
    const auto table = MarkdownTable::parse(u"\n| a | b |\n  \n|---|---|\n| 1 | 2 |\n"_qs);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows, (std::vector<TableRow>{{u"1"_qs, u"2"_qs}}));
    EXPECT_FALSE(MarkdownTable::parse(u"just text"));
}

TEST(MarkdownTable, FormatsAlignedAndCompact)
{
    MarkdownTable table = nameQty();
    EXPECT_EQ(table.columnWidths(), (std::vector<qsizetype>{5, 3}));
    // Cell widths 5 + 3, plus a space on both sides of each cell (4) and three pipes, make 15.
    EXPECT_EQ(table.alignedWidth(), 15);
    EXPECT_FALSE(table.isCompact());
    EXPECT_EQ(table.formatted(), u"| Name  | Qty |\n| :---- | --: |\n| Apple |   3 |\n| Kiwi  |  12 |"_qs);

    // The aligned table needs 15 columns and only 10 are offered, so padding is dropped and the
    // delimiter cells shrink to three characters.
    table.layoutWidth = 10;
    EXPECT_TRUE(table.isCompact());
    EXPECT_EQ(table.formatted(), u"| Name | Qty |\n| :-- | --: |\n| Apple | 3 |\n| Kiwi | 12 |"_qs);

    table.layoutWidth = 15;
    EXPECT_FALSE(table.isCompact()) << "a layout exactly as wide as the table keeps it aligned";
}

TEST(MarkdownTable, FormatsEdgeCases)
{
    EXPECT_EQ(MarkdownTable().formatted(), u"|     |\n| --- |"_qs) << "columns are at least 3 wide";

    const MarkdownTable centred({u"ab"_qs}, Alignments{Center}, {{u"abcdef"_qs}});
    EXPECT_EQ(centred.formatted(), u"|   ab   |\n| :----: |\n| abcdef |"_qs) << "the odd space goes right";

    // The header's leading whitespace becomes the table's indent and is put before all lines, also
    // before the body row that had none.
    const MarkdownTable indented = tableOf({u"  \t| a |"_qs, u"  \t|---|"_qs, u"| b |"_qs});
    EXPECT_EQ(indented.indent, u"  \t"_qs);
    EXPECT_EQ(indented.formatted(), u"  \t| a   |\n  \t| --- |\n  \t| b   |"_qs);

    // The backslash counts towards the width: a \| b is six wide, hence six dashes.
    const MarkdownTable escaped = tableOf({u"| a \\| b | c |"_qs, u"|--|--|"_qs});
    EXPECT_EQ(escaped.formatted(), u"| a \\| b | c   |\n| ------ | --- |"_qs);
}

TEST(MarkdownTable, AlignsWideCharactersByDisplayWidth)
{
    // Padding follows columns on screen, not characters: the five characters of the last name fill
    // ten columns. The joined family emoji counts as two, so in its centred cell of three the one
    // spare space goes to the right.
    const MarkdownTable table({u"名前"_qs, u"x"_qs}, Alignments{Right, Center},
                              {{u"🙂"_qs, u"e\u0301"_qs}, {u"日本語です"_qs, u"👨\u200D👩\u200D👧"_qs}});
    EXPECT_EQ(table.formatted(), u"|       名前 |  x  |\n"
                                 u"| ---------: | :-: |\n"
                                 u"|         🙂 |  e\u0301  |\n"
                                 u"| 日本語です | 👨\u200D👩\u200D👧  |"_qs);
    for (const QString& line : table.formatted().split(u'\n')) EXPECT_EQ(DisplayWidth::of(line), table.alignedWidth());
}

TEST(MarkdownTable, MinimumWidths)
{
    MarkdownTable table({u"a"_qs, u"b"_qs}, std::nullopt, {});
    // One minimum for two columns: the second column falls back to the usual 3. Given minimum
    // widths also keep the table aligned, although a layout width of 1 would otherwise make it
    // compact.
    table.minimumWidths = std::vector<qsizetype>{10};
    table.layoutWidth = 1;
    EXPECT_EQ(table.columnWidths(), (std::vector<qsizetype>{10, 3}));
    EXPECT_FALSE(table.isCompact());
    EXPECT_EQ(table.formatted(), u"| a          | b   |\n| ---------- | --- |"_qs);
}

TEST(MarkdownTable, NormalizesWhateverIsAssigned)
{
    MarkdownTable table = nameQty();
    // With no rows at all, the column count still comes from the alignments, which leaves a blank
    // header of two cells.
    table.setAllRows({});
    EXPECT_EQ(table, MarkdownTable(TableRow{u""_qs, u""_qs}, Alignments{Left, Right})) << "alignments stay";

    table = nameQty();
    // The fields are changed directly and end up uneven: a row of three cells and a single
    // alignment. Formatting evens them out, so Qty loses its right alignment and the new column is
    // as wide as "extra".
    table.rows.push_back({u"Fig"_qs, u"1"_qs, u"extra"_qs});
    table.alignments.pop_back();
    EXPECT_EQ(table.formatted(), u"| Name  | Qty |       |\n| :---- | --- | ----- |\n| Apple | 3   |       |\n"
                                 u"| Kiwi  | 12  |       |\n| Fig   | 1   | extra |"_qs);
    EXPECT_EQ(table.columnWidths(), (std::vector<qsizetype>{5, 3, 5}));
}

TEST(MarkdownTable, EqualityIgnoresLayoutHints)
{
    MarkdownTable a = nameQty();
    MarkdownTable b = nameQty();
    // Layout width and minimum widths only steer the output and do not count in a comparison; the
    // indent does, as it is part of the text.
    b.layoutWidth = 3;
    b.minimumWidths = std::vector<qsizetype>{9, 9};
    EXPECT_EQ(a, b);
    b.indent = u" "_qs;
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace scrivlet
