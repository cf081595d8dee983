/*
 * Checks structural edits, sorting and delimited-text conversion of MarkdownTable. Small builders
 * supply the tables; a test then edits its table in place and compares header, rows and alignments
 * with literals, so later steps in a test depend on the earlier ones. Indexes outside the table
 * are part of the contract: insertions clamp to the nearest end, while moves, deletions and sorts
 * change nothing. The delimited-text tests compare the writer, the parser and the delimiter
 * detection with literal strings, and finish with a round trip.
 */
#include <scrivlet/markdown_table.h>

#include "marked_text.h"
#include "table_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace scrivlet {
namespace {

using Rows = std::vector<TableRow>;

// The two alignments differ so that moving a column shows up in the alignments as well as in the
// cells.
MarkdownTable twoByTwo()
{
    return MarkdownTable({u"h1"_qs, u"h2"_qs}, std::vector{TableAlignment::Left, TableAlignment::Right},
                         {{u"a"_qs, u"b"_qs}, {u"c"_qs, u"d"_qs}});
}

// The first cells of the body rows, top to bottom.
TableRow column0(const MarkdownTable& table)
{
    TableRow cells;
    for (const TableRow& row : table.rows) cells.push_back(row[0]);
    return cells;
}

// Gives each cell a body row of its own, so column0 can read the row order back after a move or
// sort.
MarkdownTable oneColumn(const TableRow& cells)
{
    Rows rows;
    for (const QString& cell : cells) rows.push_back({cell});
    return MarkdownTable({u"key"_qs}, std::nullopt, rows);
}

TEST(TableEdits, EmptyTables)
{
    const MarkdownTable table = MarkdownTable::empty(2, 3);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(table.header, (TableRow{u"Column 1"_qs, u"Column 2"_qs, u"Column 3"_qs}));
    EXPECT_EQ(table.rows, (Rows(2, TableRow(3))));
    EXPECT_EQ(table.alignments, std::vector<TableAlignment>(3, TableAlignment::None));

    // A table keeps at least one column, while a row count of zero or less gives a header without
    // body rows.
    const MarkdownTable least = MarkdownTable::empty(0, 0);
    EXPECT_EQ(least.header, TableRow{u"Column 1"_qs});
    EXPECT_TRUE(least.rows.empty());
    EXPECT_TRUE(MarkdownTable::empty(-3, -1).rows.empty());
}

TEST(TableEdits, RowsAndColumns)
{
    MarkdownTable table = twoByTwo();
    // One width for two columns, set before the edits so that the last check on this table can
    // show that column edits leave it alone.
    table.minimumWidths = std::vector<qsizetype>{7};
    // Index 99 clamps to the end and -1 to the front. A new row gets one empty cell per column.
    table.insertRow(99);
    EXPECT_EQ(table.rows.back(), TableRow(2));
    table.insertRow(-1);
    EXPECT_EQ(column0(table), (TableRow{u""_qs, u"a"_qs, u"c"_qs, u""_qs}));
    table.deleteRow(0);
    // Three rows are left, so index 5 names none of them and nothing is removed.
    table.deleteRow(5);
    EXPECT_EQ(column0(table), (TableRow{u"a"_qs, u"c"_qs, u""_qs}));

    // The clamped insertion lands at index 0 with an empty header and no alignment, pushing Left
    // and Right to columns 1 and 2.
    table.insertColumn(-4);
    EXPECT_EQ(table.header, (TableRow{u""_qs, u"h1"_qs, u"h2"_qs}));
    EXPECT_EQ(table.alignments, (std::vector{TableAlignment::None, TableAlignment::Left, TableAlignment::Right}));
    table.moveColumn(1, 2);
    EXPECT_EQ(table.header, (TableRow{u""_qs, u"h2"_qs, u"h1"_qs}));
    EXPECT_EQ(table.alignments, (std::vector{TableAlignment::None, TableAlignment::Right, TableAlignment::Left}));
    EXPECT_EQ(table.rows[0], (TableRow{u""_qs, u"b"_qs, u"a"_qs}));
    // With three columns the last valid target is 2, so this move does nothing. Deleting column 0
    // then leaves two columns, which puts index 2 outside for the next call.
    table.moveColumn(0, 3);
    table.deleteColumn(0);
    table.deleteColumn(2);
    EXPECT_EQ(table.header, (TableRow{u"h2"_qs, u"h1"_qs}));
    EXPECT_EQ(table.minimumWidths, std::vector<qsizetype>{7}) << "layout hints stay with positions";

    MarkdownTable single({u"only"_qs}, std::nullopt, {{u"x"_qs}});
    // Deleting the only column is refused, which keeps the minimum of one column.
    single.deleteColumn(0);
    EXPECT_EQ(single.header, TableRow{u"only"_qs});
}

TEST(TableEdits, MoveRowSwaps)
{
    MarkdownTable table = oneColumn({u"1"_qs, u"2"_qs, u"3"_qs});
    // The two rows trade places and the one between stays: 1, 2, 3 becomes 3, 2, 1, where lifting
    // row 0 out and reinserting it would give 2, 3, 1.
    table.moveRow(0, 2);
    EXPECT_EQ(column0(table), (TableRow{u"3"_qs, u"2"_qs, u"1"_qs}));
    table.moveRow(0, 3);
    EXPECT_EQ(column0(table), (TableRow{u"3"_qs, u"2"_qs, u"1"_qs}));
}

TEST(TableEdits, ColumnEditsPadUnevenRows)
{
    MarkdownTable table = twoByTwo();
    // This row has one cell in a table of two columns. Inserting at index 2 must first pad it to
    // two cells, or the new cell would land in the wrong column.
    table.rows.push_back({u"short"_qs});
    table.insertColumn(2);
    EXPECT_EQ(table.rows.back(), (TableRow{u"short"_qs, u""_qs, u""_qs}));
}

TEST(TableSort, NumbersByValueTextsByCollation)
{
    MarkdownTable table = oneColumn({u"10"_qs, u"9"_qs, u"1,000"_qs, u""_qs});
    // As text "10" would come before "9"; by value the order is 9, 10, 1000, with the comma read
    // as a thousands separator. The empty cell sorts before the numbers, and after them when
    // descending.
    table.sort(0, true);
    EXPECT_EQ(column0(table), (TableRow{u""_qs, u"9"_qs, u"10"_qs, u"1,000"_qs}));
    table.sort(0, false);
    EXPECT_EQ(column0(table), (TableRow{u"1,000"_qs, u"10"_qs, u"9"_qs, u""_qs}));
    EXPECT_EQ(table.header, TableRow{u"key"_qs}) << "the header never moves";

    // Signs, decimals, hexadecimal and exponents count as numbers too: 0x10 is 16 and 1e2 is 100,
    // so they fall between 2 and 950.
    table = oneColumn({u"2"_qs, u"950"_qs, u"-3"_qs, u"1,200"_qs, u"+0.5"_qs, u"0x10"_qs, u"1e2"_qs});
    table.sort(0, true);
    EXPECT_EQ(column0(table), (TableRow{u"-3"_qs, u"+0.5"_qs, u"2"_qs, u"0x10"_qs, u"1e2"_qs, u"950"_qs, u"1,200"_qs}));

    // Digits inside texts compare by value, so "Item 9" precedes "item 10". Case only breaks ties,
    // lower case first.
    table = oneColumn({u"item 10"_qs, u"Item 9"_qs, u"banana"_qs, u"Apple"_qs, u"apple"_qs});
    table.sort(0, true);
    EXPECT_EQ(column0(table), (TableRow{u"apple"_qs, u"Apple"_qs, u"banana"_qs, u"Item 9"_qs, u"item 10"_qs}));
}

TEST(TableSort, IsStableInBothDirections)
{
    // The id column records the original order of equal keys: x appears twice, and "1.0" and "1"
    // are equal as numbers.
    MarkdownTable table({u"key"_qs, u"id"_qs}, std::nullopt,
                        {{u"x"_qs, u"1"_qs}, {u"y"_qs, u"2"_qs}, {u"x"_qs, u"3"_qs}, {u"1.0"_qs, u"4"_qs}, {u"1"_qs, u"5"_qs}});
    auto ids = [&] {
        TableRow out;
        for (const TableRow& row : table.rows) out.push_back(row[1]);
        return out;
    };
    table.sort(0, true);
    EXPECT_EQ(ids(), (TableRow{u"4"_qs, u"5"_qs, u"1"_qs, u"3"_qs, u"2"_qs}));
    // Descending must not be the ascending result reversed, which would give 2, 3, 1, 5, 4. Equal
    // keys keep the order they had: 1 before 3, and 4 before 5.
    table.sort(0, false);
    EXPECT_EQ(ids(), (TableRow{u"2"_qs, u"1"_qs, u"3"_qs, u"4"_qs, u"5"_qs}));
    table.sort(2, true);
    table.sort(-1, true);
    EXPECT_EQ(ids(), (TableRow{u"2"_qs, u"1"_qs, u"3"_qs, u"4"_qs, u"5"_qs})) << "a column outside the table";
}

// Numbers against texts pair by pair form cycles ("1,000" > "999" as numbers, "999" > "1,0x" and
// "1,0x" > "1,000" as texts) and NaN compares with nothing: the sort still ends with one order.
TEST(TableSort, MixedNanAndInfinityCellsHaveOneOrder)
{
    // The expected groups are empty, numbers with the infinities at their ends, NaN, then texts.
    // "1e999" overflows to infinity and ties with "INFINITY"; "1e3" ties with "1,000". Such ties
    // keep their order in this list. " 5" counts as text because of its leading space.
    const TableRow mixed{u"nan"_qs,  u"3"_qs,     u"abc"_qs,   u"-inf"_qs,  u"INFINITY"_qs, u""_qs,    u"NaN"_qs,
                         u"1e3"_qs,  u"Apple"_qs, u"apple"_qs, u"1,0x"_qs,  u"999"_qs,      u"1,000"_qs, u"0x10"_qs,
                         u"1e999"_qs, u" 5"_qs,   u"nan(1)"_qs, u"inf x"_qs};
    MarkdownTable table = oneColumn(mixed);
    table.sort(0, true);
    const TableRow ascending{u""_qs,     u"-inf"_qs, u"3"_qs,      u"0x10"_qs,  u"999"_qs,   u"1e3"_qs,
                             u"1,000"_qs, u"INFINITY"_qs, u"1e999"_qs, u"nan"_qs, u"NaN"_qs, u"nan(1)"_qs,
                             u" 5"_qs,   u"1,0x"_qs, u"abc"_qs,    u"apple"_qs, u"Apple"_qs, u"inf x"_qs};
    EXPECT_EQ(column0(table), ascending);

    // Any starting order gives the same result, ties apart: the comparator is a total order.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        TableRow shuffled = mixed;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        MarkdownTable again = oneColumn(shuffled);
        again.sort(0, true);
        // Tied cells keep their shuffled order, so the full lists can differ between rounds. The
        // three places checked hold cells that have no equal.
        TableRow got = column0(again);
        EXPECT_EQ(got.front(), u""_qs);
        EXPECT_EQ(got[1], u"-inf"_qs);
        EXPECT_EQ(got.back(), u"inf x"_qs);
        again.sort(0, true);
        EXPECT_EQ(column0(again), got) << "sorting twice changes nothing";
    }
}

TEST(DelimitedText, WritesCsv)
{
    // An escaped pipe is written as a plain one, but other backslashes such as the one in "\\*"
    // stay. Quotes appear around fields holding the current separator, a quote or a line feed; a
    // lone CR needs none. No line break follows the last row.
    const MarkdownTable table({u"plain"_qs, u"a,b"_qs, u"say \"hi\""_qs}, std::nullopt,
                              {{u"x \\| y"_qs, u"semi;colon"_qs, u"two\nlines"_qs}, {u"cr\ronly"_qs, u"\\*"_qs, u""_qs}});
    EXPECT_EQ(table.csv(u','), u"plain,\"a,b\",\"say \"\"hi\"\"\"\nx | y,semi;colon,\"two\nlines\"\ncr\ronly,\\*,"_qs);
    EXPECT_EQ(table.csv(u';'), u"plain;a,b;\"say \"\"hi\"\"\"\nx | y;\"semi;colon\";\"two\nlines\"\ncr\ronly;\\*;"_qs);
}

TEST(DelimitedText, ParsesQuotedFields)
{
    // A quote opens a quoted field only as the first character of that field. A blank line gives
    // no row, yet a line with just a separator gives a row of two empty fields.
    const struct {
        const char* name;
        QString text;
        Rows rows;
    } cases[] = {
        {"CR LF lines, quotes, doubled quotes, a blank line",
         u"plain,\"quoted, comma\"\r\n\"say \"\"hi\"\"\",x\r\n\r\n"_qs,
         {{u"plain"_qs, u"quoted, comma"_qs}, {u"say \"hi\""_qs, u"x"_qs}}},
        {"embedded line break and separator", u"a,\"line 1\nline, 2\"\nb,c"_qs,
         {{u"a"_qs, u"line 1\nline, 2"_qs}, {u"b"_qs, u"c"_qs}}},
        {"a quote after a space is ordinary", u" \"a\",b"_qs, {{u" \"a\""_qs, u"b"_qs}}},
        {"text after a closing quote joins the field", u"\"ab\"cd,e"_qs, {{u"abcd"_qs, u"e"_qs}}},
        {"an unclosed quote runs to the end", u"a,\"b\nc"_qs, {{u"a"_qs, u"b\nc"_qs}}},
        {"a lone CR is an ordinary character", u"a\rb,c"_qs, {{u"a\rb"_qs, u"c"_qs}}},
        {"empty fields are kept", u",\n,x,"_qs, {{u""_qs, u""_qs}, {u""_qs, u"x"_qs, u""_qs}}},
        {"nothing", u""_qs, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(MarkdownTable::parseDelimited(c.text, u','), c.rows) << c.name;
    EXPECT_EQ(MarkdownTable::parseDelimited(u"a\tb,c", u'\t'), (Rows{{u"a"_qs, u"b,c"_qs}}));
}

TEST(DelimitedText, DetectsTheDelimiter)
{
    // Detection needs at least two records with the same field count above one, so a single line
    // is not enough. Blank lines around them are ignored, and semicolons are not considered.
    EXPECT_EQ(MarkdownTable::detectDelimiter(u"a,b"), std::nullopt);
    EXPECT_EQ(MarkdownTable::detectDelimiter(u"a\tb\nc\td"), QChar(u'\t'));
    EXPECT_EQ(MarkdownTable::detectDelimiter(u"\r\na,b\nc,d\n\n"), QChar(u','));
    EXPECT_EQ(MarkdownTable::detectDelimiter(u"a,b\nc"), std::nullopt);
    EXPECT_EQ(MarkdownTable::detectDelimiter(u"a;b\nc;d"), std::nullopt);
    EXPECT_EQ(MarkdownTable::detectDelimiter(u"a\nb"), std::nullopt);
    // The comma and line feed inside quotes belong to the field, which leaves two records of two
    // tab-separated fields.
    EXPECT_EQ(MarkdownTable::detectDelimiter(u"a\t\"x,\ny\"\nb\tc"), QChar(u'\t'));
}

TEST(DelimitedText, BuildsTables)
{
    // A header alone makes a table. The pipe gets a backslash, since it would otherwise end the
    // cell.
    const auto piped = MarkdownTable::fromDelimited(u"x|y,z"_qs, u',');
    ASSERT_TRUE(piped);
    EXPECT_EQ(piped->header, (TableRow{u"x\\|y"_qs, u"z"_qs}));

    // The longest record sets three columns, and the header and the last row are padded to match.
    // Fields are trimmed, and the quoted line break becomes a space because a table row must fit
    // on one line.
    const auto ragged = MarkdownTable::fromDelimited(u"\n a , b \n1,\"two\nlines\",3\n4\n"_qs, u',');
    ASSERT_TRUE(ragged);
    EXPECT_EQ(ragged->formatted(), u"| a   | b         |     |\n| --- | --------- | --- |\n"
                                   u"| 1   | two lines | 3   |\n| 4   |           |     |"_qs);

    EXPECT_FALSE(MarkdownTable::fromDelimited(u"\n\n"_qs, u','));

    // Out to CSV and back in keeps every cell, escaped pipes included.
    const MarkdownTable table({u"a \\| b"_qs, u"c,d"_qs}, std::nullopt, {{u"say \"hi\""_qs, u"é"_qs}});
    EXPECT_EQ(MarkdownTable::fromDelimited(table.csv(u','), u','), table);
}

}  // namespace
}  // namespace scrivlet
