/*
 * Drives table editing the way an editor would: locate finds the table around a caret and its
 * cell, apply turns a command at that place into one text edit, and render and cellRange work out
 * where the selection lands in the formatted table. Most command tests write the caret or
 * selection into the text as marks, which are taken out before the command runs and put back into
 * its result. An expected text therefore checks the edit and the new selection together. Commands
 * that cannot run give no edit, which shows as "nothing".
 */
#include <scrivlet/table_editor.h>

#include "marked_text.h"
#include "table_test_support.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using Kind = TableCommand::Kind;

// Joins without a final line break, so the last line ends the text.
QString join(const QStringList& lines) { return lines.join(u'\n'); }

// Uses the overload that takes separate lines. Caret line and column both count from 0.
std::optional<TableLocation> locateIn(const QStringList& lines, qsizetype caretLine, qsizetype column)
{
    return TableEditor::locate(views(lines), caretLine, column);
}

// The command applied at the marked caret or selection, as marked text.
QString commandOn(const QString& marked, TableCommand command)
{
    // The marks have to go before the command sees the text, or they would count as cell content
    // and shift the offsets.
    const Marked doc = parseMarked(marked);
    return appliedMarked(doc.text, TableEditor::apply(command, doc.text, doc.selection));
}

const QString document = join({
    u"Intro"_qs,
    u""_qs,
    u"| Name | Qty |"_qs,
    u"|:--|--:|"_qs,
    u"| Apple | 3 |"_qs,
    u"| Kiwi | 12 |"_qs,
    u""_qs,
    u"After"_qs,
});

// The document with the caret put after the first occurrence of `before`.
QString caretAfter(const QString& before)
{
    // The text searched for must occur in the document: indexOf gives -1 for a missing one, and
    // the caret would land in a wrong place without an error. Short texts work because only the
    // first match counts: "1" is found in 12, the only 1 in the document.
    QString marked = document;
    return marked.insert(marked.indexOf(before) + before.size(), u'‸');
}

QString formattedDocument(const QStringList& tableLines)
{
    // Puts the unchanged surroundings back around the expected table lines, so a comparison covers
    // the whole document.
    return join(QStringList{u"Intro"_qs, u""_qs} + tableLines + QStringList{u""_qs, u"After"_qs});
}

TEST(TableCommand, Titles)
{
    // The two titles differ in capitals only: one for headings in title case, one for running
    // sentences.
    EXPECT_EQ(TableCommand(Kind::InsertRowAbove).title(), u"Insert Row Above"_qs);
    EXPECT_EQ(TableCommand(Kind::InsertRowAbove).sentenceTitle(), u"Insert row above"_qs);
    // Aligning to None has a wording of its own instead of naming a direction.
    EXPECT_EQ(TableCommand::align(TableAlignment::None).title(), u"Remove Column Alignment"_qs);
    EXPECT_EQ(TableCommand::align(TableAlignment::None).sentenceTitle(), u"Remove column alignment"_qs);
    EXPECT_EQ(TableCommand::align(TableAlignment::Center).title(), u"Align Column Center"_qs);
    EXPECT_EQ(TableCommand(Kind::Format).title(), u"Format Table"_qs);
    EXPECT_EQ(TableCommand(Kind::PreviousCell).title(), u"Previous Cell"_qs);

    EXPECT_EQ(TableCommand::align(TableAlignment::Left), TableCommand::align(TableAlignment::Left));
    // The alignment takes part in the comparison, not only the kind of command.
    EXPECT_NE(TableCommand::align(TableAlignment::Left), TableCommand::align(TableAlignment::Right));
    EXPECT_NE(TableCommand(Kind::NextCell), TableCommand(Kind::PreviousCell));
}

TEST(TableEditor, LocatesTheCaret)
{
    // Three lines of nine characters and two line breaks make the range of 29 expected below.
    const QStringList lines{u"| a | b |"_qs, u"|---|---|"_qs, u"| 1 | 2 |"_qs};
    const auto body = locateIn(lines, 2, 2);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->range, (Range{0, 29}));
    EXPECT_EQ(body->row, 1);
    EXPECT_EQ(body->column, 0);
    EXPECT_EQ(body->offset, 0);
    EXPECT_FALSE(body->onDelimiter);
    EXPECT_EQ(body->headerLine, 0);
    EXPECT_EQ(body->lastLine, 2);
    EXPECT_EQ(body->table, tableOf(lines));

    const auto delimiter = locateIn(lines, 1, 5);
    ASSERT_TRUE(delimiter);
    // The delimiter row has no row number of its own. It reports the header's 0, and only
    // onDelimiter tells the two apart.
    EXPECT_EQ(delimiter->row, 0);
    EXPECT_TRUE(delimiter->onDelimiter);

    // The offset counts from the first character of the cell's text and may run past its end.
    // After the trailing pipe of "  | ab | cd |" the caret is at 13 and cd starts at 9, so the
    // offset is 4 although the text has two characters. A caret before the leading pipe goes to
    // the start of the first cell.
    const struct {
        const char* name;
        QString line;
        // Where the caret is in the line; the next two fields are the cell and the offset expected
        // for it.
        qsizetype column;
        qsizetype cell;
        qsizetype offset;
    } cells[] = {
        {"before the leading pipe", u"  | ab | cd |"_qs, 0, 0, 0},
        {"inside the first cell", u"  | ab | cd |"_qs, 6, 0, 2},
        {"after the trailing pipe", u"  | ab | cd |"_qs, 13, 1, 4},
        {"past the end of a short row", u"| x"_qs, 3, 0, 1},
        {"an escaped pipe starts no cell", u"| a \\| b | c |"_qs, 8, 0, 6},
        {"no leading pipe", u"ab | cd"_qs, 7, 1, 2},
    };
    for (const auto& c : cells) {
        // The same header and delimiter row stand above each line, because a row alone is not
        // recognised as a table.
        const auto at = locateIn({u"| h | i |"_qs, u"|-|-|"_qs, c.line}, 2, c.column);
        // Ends the whole test at the first line that is not located, as the checks below read the
        // result.
        ASSERT_TRUE(at) << c.name;
        EXPECT_EQ(at->column, c.cell) << c.name;
        EXPECT_EQ(at->offset, c.offset) << c.name;
    }
}

TEST(TableEditor, FindsNoTable)
{
    // Two pipe lines are not enough; the second would have to be a delimiter row.
    EXPECT_FALSE(locateIn({u"| a | b |"_qs, u"| c | d |"_qs}, 1, 2)) << "no delimiter row";
    EXPECT_FALSE(locateIn({u"| a | b |"_qs}, 0, 2)) << "a single pipe line";
    EXPECT_FALSE(locateIn({u"|---|"_qs, u"| a |"_qs}, 0, 1)) << "a delimiter row needs a header above it";
    EXPECT_FALSE(locateIn({u"| a |"_qs, u"|---|"_qs}, 2, 0)) << "caret line outside the lines";
    EXPECT_FALSE(locateIn({u"| a |"_qs, u"|---|"_qs, u"text"_qs}, 2, 0)) << "caret line is no row";
    // Offset 8 lies within the | a | line, which would be a table header if it were not for the
    // fence.
    EXPECT_FALSE(TableEditor::locate(u"```\n| a |\n|---|\n```"_qs, 8)) << "inside a fenced code block";
    EXPECT_TRUE(TableEditor::locate(u"```\nx\n~~~\n| a |\n|---|"_qs, 14)) << "after a closed block";
}

TEST(TableEditor, StackedTablesWithoutABlankLine)
{
    const QStringList lines{u"A|B"_qs, u"-|-"_qs, u"a|b"_qs, u"C|D"_qs, u"-|-"_qs, u"c|d"_qs};
    for (qsizetype caretLine : {3, 4, 5}) {
        const auto lower = locateIn(lines, caretLine, 0);
        ASSERT_TRUE(lower);
        EXPECT_EQ(lower->headerLine, 3);
        // Three lines of three characters with their line breaks come first, so the lower table
        // starts at 12; its own three lines and two breaks make 11.
        EXPECT_EQ(lower->range, (Range{12, 11}));
        EXPECT_EQ(lower->table.header, (TableRow{u"C"_qs, u"D"_qs}));
    }
    const auto upper = locateIn(lines, 2, 0);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->headerLine, 0);
    // The end is found by reading on as long as lines look like rows, so from here the table
    // reaches the last line. Its four body rows include the lower header and delimiter row.
    EXPECT_EQ(upper->lastLine, 5);
    EXPECT_EQ(upper->table.rows.size(), 4u) << "the lower table's lines become body rows";
}

TEST(TableEditor, LocatesInText)
{
    // Puts the caret between the 1 and the 2 of the last row, hence offset 1 below.
    const auto at = TableEditor::locate(document, document.indexOf(u"12") + 1);
    ASSERT_TRUE(at);
    // The four table lines have 14, 9, 13 and 13 characters; with three line breaks that is 52.
    EXPECT_EQ(at->range, (Range{7, 52}));
    EXPECT_EQ(at->row, 2);
    EXPECT_EQ(at->column, 1);
    EXPECT_EQ(at->offset, 1);
    EXPECT_EQ(at->headerLine, 2);
    // Offset 3 is inside "Intro", which is no row.
    EXPECT_FALSE(TableEditor::locate(document, 3));
    EXPECT_FALSE(TableEditor::locate(document, document.size() + 5)) << "a caret past the end is on the last line";

    const TableLocation moved = at->shifted(10, 300);
    EXPECT_EQ(moved.range, (Range{307, 52}));
    EXPECT_EQ(moved.headerLine, 12);
    EXPECT_EQ(moved.lastLine, 15);
    EXPECT_EQ(moved.row, at->row);
}

TEST(TableEditor, AppliesEveryCommand)
{
    // Shows where the caret goes after each command. Moving to a cell selects its text, or leaves
    // a bare caret if it is empty. Inserting puts the caret into the new cell and keeps the other
    // coordinate. Deleting goes to the start of a neighbouring cell, while moving, aligning and
    // formatting keep the offset within the text. The table is formatted anew each time, so widths
    // may change: without Apple the first column shrinks from 5 to 4.
    const struct {
        const char* name;
        // The document before the command, with the caret mark in it.
        QString marked;
        // Rows give a bare kind, which converts to a command; only the alignments need align()
        // because they carry a value.
        TableCommand command;
        // The whole document afterwards. Alignments belong to columns here: a row that changes
        // places with the header leaves them alone, a moved column takes its own along, and an
        // inserted column starts without one.
        QString expected;
    } cases[] = {
        {"format keeps the caret in its cell", caretAfter(u"Ap"_qs), Kind::Format,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Ap‸ple |   3 |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"next cell selects its text", caretAfter(u"Ap"_qs), Kind::NextCell,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Apple |   «3» |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"next cell in the last cell adds a row", caretAfter(u"1"_qs), Kind::NextCell,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Apple |   3 |"_qs, u"| Kiwi  |  12 |"_qs,
                            u"| ‸      |     |"_qs})},
        {"next cell on the delimiter goes to the first body cell", caretAfter(u"|:-"_qs), Kind::NextCell,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| «Apple» |   3 |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"previous cell wraps to the row above", caretAfter(u"Ki"_qs), Kind::PreviousCell,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Apple |   «3» |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"previous cell in the first header cell stays", caretAfter(u"Na"_qs), Kind::PreviousCell,
         formattedDocument({u"| «Name»  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Apple |   3 |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"previous cell on the delimiter goes to the last header cell", caretAfter(u"|:-"_qs), Kind::PreviousCell,
         formattedDocument({u"| Name  | «Qty» |"_qs, u"| :---- | --: |"_qs, u"| Apple |   3 |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"insert row above", caretAfter(u"Kiwi | 1"_qs), Kind::InsertRowAbove,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Apple |   3 |"_qs, u"|       | ‸    |"_qs,
                            u"| Kiwi  |  12 |"_qs})},
        {"insert row above the header makes a new header", caretAfter(u"Na"_qs), Kind::InsertRowAbove,
         formattedDocument({u"| ‸      |     |"_qs, u"| :---- | --: |"_qs, u"| Name  | Qty |"_qs, u"| Apple |   3 |"_qs,
                            u"| Kiwi  |  12 |"_qs})},
        {"insert row below on the delimiter is the first body row", caretAfter(u"|:-"_qs), Kind::InsertRowBelow,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| ‸      |     |"_qs, u"| Apple |   3 |"_qs,
                            u"| Kiwi  |  12 |"_qs})},
        {"insert row below", caretAfter(u"App"_qs), Kind::InsertRowBelow,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Apple |   3 |"_qs, u"| ‸      |     |"_qs,
                            u"| Kiwi  |  12 |"_qs})},
        {"insert column left", caretAfter(u"Kiwi | 1"_qs), Kind::InsertColumnLeft,
         formattedDocument({u"| Name  |     | Qty |"_qs, u"| :---- | --- | --: |"_qs, u"| Apple |     |   3 |"_qs,
                            u"| Kiwi  | ‸    |  12 |"_qs})},
        {"insert column right", caretAfter(u"Kiwi | 1"_qs), Kind::InsertColumnRight,
         formattedDocument({u"| Name  | Qty |     |"_qs, u"| :---- | --: | --- |"_qs, u"| Apple |   3 |     |"_qs,
                            u"| Kiwi  |  12 | ‸    |"_qs})},
        {"delete row moves into the row that follows", caretAfter(u"App"_qs), Kind::DeleteRow,
         formattedDocument({u"| Name | Qty |"_qs, u"| :--- | --: |"_qs, u"| ‸Kiwi |  12 |"_qs})},
        {"delete the last row", caretAfter(u"Kiwi | 1"_qs), Kind::DeleteRow,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Apple |   ‸3 |"_qs})},
        {"delete the header row", caretAfter(u"Name"_qs), Kind::DeleteRow,
         formattedDocument({u"| ‸Apple |   3 |"_qs, u"| :---- | --: |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"delete column", caretAfter(u"Kiwi | 1"_qs), Kind::DeleteColumn,
         formattedDocument({u"| Name  |"_qs, u"| :---- |"_qs, u"| Apple |"_qs, u"| ‸Kiwi  |"_qs})},
        {"move row up keeps the offset", caretAfter(u"Kiwi | 1"_qs), Kind::MoveRowUp,
         formattedDocument({u"| Name  | Qty |"_qs, u"| :---- | --: |"_qs, u"| Kiwi  |  1‸2 |"_qs, u"| Apple |   3 |"_qs})},
        {"move the first body row up swaps it with the header", caretAfter(u"App"_qs), Kind::MoveRowUp,
         formattedDocument({u"| App‸le |   3 |"_qs, u"| :---- | --: |"_qs, u"| Name  | Qty |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"move row down", caretAfter(u"Na"_qs), Kind::MoveRowDown,
         formattedDocument({u"| Apple |   3 |"_qs, u"| :---- | --: |"_qs, u"| Na‸me  | Qty |"_qs, u"| Kiwi  |  12 |"_qs})},
        {"move column left", caretAfter(u"Kiwi | 1"_qs), Kind::MoveColumnLeft,
         formattedDocument({u"| Qty | Name  |"_qs, u"| --: | :---- |"_qs, u"|   3 | Apple |"_qs, u"|  1‸2 | Kiwi  |"_qs})},
        {"move column right", caretAfter(u"Ki"_qs), Kind::MoveColumnRight,
         formattedDocument({u"| Qty | Name  |"_qs, u"| --: | :---- |"_qs, u"|   3 | Apple |"_qs, u"|  12 | Ki‸wi  |"_qs})},
        {"align right keeps the offset", caretAfter(u"Ki"_qs), TableCommand::align(TableAlignment::Right),
         formattedDocument({u"|  Name | Qty |"_qs, u"| ----: | --: |"_qs, u"| Apple |   3 |"_qs, u"|  Ki‸wi |  12 |"_qs})},
        {"align center", caretAfter(u"Qt"_qs), TableCommand::align(TableAlignment::Center),
         formattedDocument({u"| Name  | Qt‸y |"_qs, u"| :---- | :-: |"_qs, u"| Apple |  3  |"_qs, u"| Kiwi  | 12  |"_qs})},
        {"remove alignment", caretAfter(u"Qt"_qs), TableCommand::align(TableAlignment::None),
         formattedDocument({u"| Name  | Qt‸y |"_qs, u"| :---- | --- |"_qs, u"| Apple | 3   |"_qs, u"| Kiwi  | 12  |"_qs})},
    };
    // The name is printed on failure, since the rows differ mostly in the place of the caret.
    for (const auto& c : cases) EXPECT_EQ(commandOn(c.marked, c.command), c.expected) << c.name;
}

TEST(TableEditor, CommandsThatDoNotApply)
{
    // The caret's place decides the outcome here, so each document is named after it. All are
    // small enough that the command would have to leave the table or empty it.
    const QString oneColumn = u"| a |\n|---|\n| 1‸ |"_qs;
    const QString headerOnly = u"| a‸ | b |\n|---|---|"_qs;
    // The delimiter row belongs to no row of cells, so there is nothing to delete or move from it.
    const QString onDelimiter = u"| a | b |\n|--‸-|---|\n| 1 | 2 |"_qs;
    const QString lastColumn = u"| a | b‸ |\n|---|---|"_qs;
    const QString firstColumn = u"| ‸a | b |\n|---|---|"_qs;
    const QString lastRow = u"| a | b |\n|---|---|\n| 1‸ | 2 |"_qs;
    const QString header = u"| a‸ | b |\n|---|---|\n| 1 | 2 |"_qs;
    // No expected text is needed: a command that does not apply must give no edit at all, not one
    // that merely reformats the table.
    const struct {
        const char* name;
        QString marked;
        TableCommand command;
    } cases[] = {
        {"delete the only column", oneColumn, Kind::DeleteColumn},
        {"delete the only row", headerOnly, Kind::DeleteRow},
        {"delete row on the delimiter", onDelimiter, Kind::DeleteRow},
        {"move row up on the delimiter", onDelimiter, Kind::MoveRowUp},
        {"move row down on the delimiter", onDelimiter, Kind::MoveRowDown},
        {"move the header up", header, Kind::MoveRowUp},
        {"move the last row down", lastRow, Kind::MoveRowDown},
        {"move the last column right", lastColumn, Kind::MoveColumnRight},
        {"move the first column left", firstColumn, Kind::MoveColumnLeft},
        {"no table at the caret", u"text‸\n\n| a |\n|---|"_qs, Kind::Format},
    };
    // "nothing" is what appliedMarked returns for a missing edit.
    for (const auto& c : cases) EXPECT_EQ(commandOn(c.marked, c.command), u"nothing"_qs) << c.name;

    // Nothing may come between header and delimiter row, so above and below mean the same place
    // there: the first body row.
    EXPECT_EQ(commandOn(onDelimiter, Kind::InsertRowAbove), commandOn(onDelimiter, Kind::InsertRowBelow));
    EXPECT_EQ(commandOn(onDelimiter, Kind::InsertRowAbove), u"| a   | b   |\n| --- | --- |\n| ‸    |     |\n| 1   | 2   |"_qs);
    // A table without body rows can still be walked through: from a the next cell is b, and from
    // b, the last cell, a first body row is added.
    EXPECT_EQ(commandOn(headerOnly, Kind::NextCell), u"| a   | «b»   |\n| --- | --- |"_qs);
    EXPECT_EQ(commandOn(u"| a | b‸ |\n|---|---|"_qs, Kind::NextCell), u"| a   | b   |\n| --- | --- |\n| ‸    |     |"_qs);
}

TEST(TableEditor, LayoutHintsShapeTheEdit)
{
    const QString text = u"| Name | Qty |\n|:--|--:|\n| Apple | 3 |\n| Kiwi | 12 |"_qs;
    const auto at = TableEditor::locate(text, text.indexOf(u"Kiwi") + 2);
    ASSERT_TRUE(at);
    // The table needs 15 columns when aligned, so a layout width of 10 makes the edit compact.
    const auto compact = TableEditor::apply(Kind::NextCell, at->withLayoutWidth(10));
    ASSERT_TRUE(compact);
    // The selection counts from the start of the document. The table starts at offset 0 here, so
    // it can be marked directly in the replacement.
    EXPECT_EQ(withMarks(compact->replacement, compact->selection),
              u"| Name | Qty |\n| :-- | --: |\n| Apple | 3 |\n| Kiwi | «12» |"_qs);

    // Minimum widths take precedence over the narrow layout: the output is aligned, with the first
    // column 8 wide. Only that column has a minimum, so Qty stays at 3.
    const auto wide = TableEditor::apply(Kind::Format, at->withLayoutWidth(10).withMinimumWidths(std::vector<qsizetype>{8}));
    ASSERT_TRUE(wide);
    EXPECT_EQ(withMarks(wide->replacement, wide->selection),
              u"| Name     | Qty |\n| :------- | --: |\n| Apple    |   3 |\n| Ki‸wi     |  12 |"_qs);
}

TEST(TableEditor, CellRanges)
{
    // Mixes the awkward cases: padding on the left or on both sides, empty cells, and characters
    // that are two columns wide but one unit long.
    const MarkdownTable table({u"Name"_qs, u""_qs, u"x"_qs},
                              std::vector{TableAlignment::Right, TableAlignment::None, TableAlignment::Center},
                              {{u"日本"_qs, u""_qs, u"abcde"_qs}});
    const QString text = table.formatted();
    // The offsets below only hold for exactly this text, so the test stops if the format differs.
    // Both upper lines have 22 characters and a line break, which puts the body row at 46.
    ASSERT_EQ(text, u"| Name |     |   x   |\n| ---: | --- | :---: |\n| 日本 |     | abcde |"_qs);
    EXPECT_EQ(TableEditor::cellRange(table, 0, 0), (Range{2, 4}));
    EXPECT_EQ(TableEditor::cellRange(table, 0, 1), (Range{9, 0})) << "an empty cell starts after \" | \"";
    // The centred x has two spaces of padding before it, and the range covers the text only,
    // without them.
    EXPECT_EQ(TableEditor::cellRange(table, 0, 2), (Range{17, 1}));
    // Length 2, not 4: ranges count characters even where the padding counts screen columns.
    EXPECT_EQ(TableEditor::cellRange(table, 1, 0), (Range{48, 2}));
    EXPECT_EQ(TableEditor::cellRange(table, 1, 2), (Range{59, 5}));
    EXPECT_EQ(TableEditor::cellRange(table, 9, 9), (Range{59, 5})) << "clamped into the table";

    // The third number is the offset within the cell: its text starts at 59, so offset 2 gives 61.
    // An offset of 99 stops at the end of the text, 64.
    EXPECT_EQ(TableEditor::render(table, 1, 2, 2, false), std::pair(text, Range{61, 0}));
    EXPECT_EQ(TableEditor::render(table, 1, 2, 99, false), std::pair(text, Range{64, 0}));
    // With true as the last argument the whole cell text is selected and the offset has no effect;
    // in an empty cell that leaves a caret.
    EXPECT_EQ(TableEditor::render(table, 1, 2, 0, true), std::pair(text, Range{59, 5}));
    EXPECT_EQ(TableEditor::render(table, 0, 1, 3, true), std::pair(text, Range{9, 0}));
}

TEST(TableEditor, ConvertsDelimitedSelections)
{
    // The blank line between the records is dropped and does not become an empty row.
    const auto comma = TableEditor::convert(u"a,b\n\n1,2\n"_qs);
    ASSERT_TRUE(comma);
    EXPECT_EQ(*comma, MarkdownTable({u"a"_qs, u"b"_qs}, std::nullopt, {{u"1"_qs, u"2"_qs}}));

    // A tab in the text makes tabs the separator. The comma in 1,2 is then plain text, and the row
    // is filled up with an empty cell.
    const auto tab = TableEditor::convert(u"a\tb\n1,2"_qs);
    ASSERT_TRUE(tab);
    EXPECT_EQ(*tab, MarkdownTable({u"a"_qs, u"b"_qs}, std::nullopt, {{u"1,2"_qs, u""_qs}}));

    // Only whitespace gives no table, even though there is a tab in it.
    EXPECT_FALSE(TableEditor::convert(u" \n\t\n"_qs));
}

TEST(TableEditor, OutOfRangeLocationsAreClamped)
{
    // Offset 3 is just after the a, so the location carries an offset of 1 within its cell.
    const auto at = TableEditor::locate(u"| a | b |\n|---|---|\n| 1 | 2 |"_qs, 3);
    ASSERT_TRUE(at);
    TableLocation wild = *at;
    // Row 40 falls back to the last row and column -3 to the first. The offset of 1 is still valid
    // there, which puts the caret after the 1.
    wild.row = 40;
    wild.column = -3;
    const auto edit = TableEditor::apply(Kind::Format, wild);
    ASSERT_TRUE(edit);
    EXPECT_EQ(withMarks(edit->replacement, edit->selection), u"| a   | b   |\n| --- | --- |\n| 1‸   | 2   |"_qs);
}

}  // namespace
}  // namespace scrivlet
