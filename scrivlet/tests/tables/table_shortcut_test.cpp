/*
 * Checks the "@t:rows,columns" shortcut from the typed line to the finished table.
 * TableShortcut::parse turns a line into a Spec of rows, columns and indent, and
 * TableShortcut::table combines that with an editor width to build a blank table. The cell width
 * comes from cellWidth, which is also tested by itself.
 */
#include <scrivlet/table_editor.h>
#include <scrivlet/table_shortcut.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using TableShortcut::Spec;

TEST(TableShortcut, RecognisesShortcutLines)
{
    // Columns default to 1. Rows run from 1 to 50 and columns from 1 to 20, in ASCII digits;
    // leading zeros are fine. White space may stand before the shortcut, where it is kept as the
    // indent, and around the comma, but not after the colon or at the end.
    const struct {
        QString line;
        std::optional<Spec> spec;
    } cases[] = {
        {u"@t:3"_qs, Spec{3, 1, u""_qs}},
        {u"@t:3,4"_qs, Spec{3, 4, u""_qs}},
        {u"@t:3 , 4"_qs, Spec{3, 4, u""_qs}},
        {u"@t:3\t,\t4"_qs, Spec{3, 4, u""_qs}},
        {u"  @t:3,4"_qs, Spec{3, 4, u"  "_qs}},
        {u"\t@t:1"_qs, Spec{1, 1, u"\t"_qs}},
        {u"@t:007"_qs, Spec{7, 1, u""_qs}},
        {u"@t:50,20"_qs, Spec{50, 20, u""_qs}},
        {u"@t:3,"_qs, std::nullopt},
        {u"@t: 3"_qs, std::nullopt},
        {u"x @t:3"_qs, std::nullopt},
        {u"@t:3,4 "_qs, std::nullopt},
        {u"@t:0"_qs, std::nullopt},
        {u"@t:00"_qs, std::nullopt},
        {u"@t:51"_qs, std::nullopt},
        {u"@t:3,21"_qs, std::nullopt},
        {u"@t:50,21"_qs, std::nullopt},
        {u"@t:3,0"_qs, std::nullopt},
        {u"@t:12345"_qs, std::nullopt},
        {u"@t:٣"_qs, std::nullopt},
        {u"@T:3"_qs, std::nullopt},
        {u""_qs, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TableShortcut::parse(c.line), c.spec) << c.line.toStdString();
}

TEST(TableShortcut, CellWidths)
{
    // Pipes and padding take 3n + 1 characters, so three columns in 40 leave 30, or 10 each.
    // Results stay between 8 and 24.
    EXPECT_EQ(TableShortcut::cellWidth(3, 40, 0), 10);
    EXPECT_EQ(TableShortcut::cellWidth(20, 80, 0), 8);
    EXPECT_EQ(TableShortcut::cellWidth(1, 200, 0), 24);
    EXPECT_EQ(TableShortcut::cellWidth(3, 80, 0), 23);
    EXPECT_EQ(TableShortcut::cellWidth(2, 5, 20), 8) << "an editor narrower than the indent";
    EXPECT_EQ(TableShortcut::cellWidth(0, 40, 0), 24) << "no columns counts as one";
}

TEST(TableShortcut, BuildsAFormToFillIn)
{
    const MarkdownTable table = TableShortcut::table(*TableShortcut::parse(u"@t:2,3"), 80);
    const QString blank = u"| "_qs + QString(23, u' ') + u" | "_qs + QString(23, u' ') + u" | "_qs + QString(23, u' ') + u" |"_qs;
    const QString dashes = u"| "_qs + QString(23, u'-') + u" | "_qs + QString(23, u'-') + u" | "_qs + QString(23, u'-') + u" |"_qs;
    EXPECT_EQ(table.formatted(), QStringList({blank, dashes, blank, blank}).join(u'\n'));
    // Row 0 is the header, so row 1 lies two lines down, past the header and the dashes. Within it
    // 28 skips "| ", 23 blanks and " | ". The length is 0 because the cell is empty.
    EXPECT_EQ(TableEditor::cellRange(table, 1, 1), (Range{2 * (blank.size() + 1) + 28, 0}));

    MarkdownTable narrow = table;  // a layout width never makes a shortcut table compact
    narrow.layoutWidth = 10;
    EXPECT_EQ(narrow.formatted(), table.formatted());

    // The indent is repeated on each line, the delimiter row included.
    const MarkdownTable indented = TableShortcut::table(*TableShortcut::parse(u"\t@t:1"), 80);
    const QString cell = QString(24, u' ');
    EXPECT_EQ(indented.formatted(), u"\t| "_qs + cell + u" |\n\t| "_qs + QString(24, u'-') + u" |\n\t| "_qs + cell + u" |"_qs);

    // A Spec built by hand can bypass the limits of parse, so negative counts must still give a
    // valid table.
    const MarkdownTable odd = TableShortcut::table(Spec{-2, -5, u""_qs}, 40);
    EXPECT_EQ(odd.columnCount(), 1);
    EXPECT_TRUE(odd.rows.empty());
}

}  // namespace
}  // namespace scrivlet
