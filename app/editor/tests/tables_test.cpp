/*
 * Drives a real editor widget through its table features and compares the outcome with texts that
 * carry their own caret and selection marks. Test bodies build an Editor from a marked text, act
 * on it by controller call, key event, caret move or context menu, then read the marked text back.
 * Most also check the undo history, because an edit has to be one named step and a refused or
 * empty one has to leave none. The text cases sit in arrays of before and after pairs, with a new
 * Editor per entry so that undo steps and caret cannot leak from one to the next.
 */
#include "marked_editor.h"
#include "editor/table_assist.h"

#include <scrivlet/table_editor.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

// The caret and selection marks lie outside ASCII, so expected literals have to be decoded as
// UTF-8 before they can equal the QString that Editor::marked() returns.
QString marked(const char* text)
{
    return QString::fromUtf8(text);
}

// Tables wider than the view are written without padding; these tests want them aligned.
struct Editor : MarkedEditor {
    explicit Editor(const char* text) : MarkedEditor(QString::fromUtf8(text)) { controller->setSoftWrap(false); }

    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and a check may follow at once. The typed text is separate from the key: a press
    // that should insert something must pass it.
    void press(Qt::Key key, const QString& typed = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, typed);
        QApplication::sendEvent(&view(), &event);
    }
    int undoSteps() const { return view().document()->availableUndoSteps(); }
};

struct OpCase {
    const char* before;
    TableOp op;
    const char* after;  // the same as before when nothing may change
};

// The table starts without padding, so the expected texts also show the new alignment. With the
// caret in column 0 of the row "2", colRight puts an empty column between a and b, and b takes its
// ":-:" along. Sorting that column ascending turns the rows 2, 1 into 1, 2 and puts the caret in
// the header cell.
TEST(TableOps, EachOperationIsOneUndoStepWithItsCaret)
{
    const char* table = "| a | b |\n|---|:-:|\n| 2‸ | x |\n| 1 | y |";
    const OpCase cases[] = {
        {table, TableOp::rowAbove, "| a   |  b  |\n| --- | :-: |\n| ‸    |     |\n| 2   |  x  |\n| 1   |  y  |"},
        {table, TableOp::rowBelow, "| a   |  b  |\n| --- | :-: |\n| 2   |  x  |\n| ‸    |     |\n| 1   |  y  |"},
        {table, TableOp::colRight, "| a   |     |  b  |\n| --- | --- | :-: |\n| 2   | ‸    |  x  |\n| 1   |     |  y  |"},
        {table, TableOp::deleteRow, "| a   |  b  |\n| --- | :-: |\n| ‸1   |  y  |"},
        {table, TableOp::deleteColumn, "|  b  |\n| :-: |\n|  ‸x  |\n|  y  |"},
        {table, TableOp::moveRowDown, "| a   |  b  |\n| --- | :-: |\n| 1   |  y  |\n| 2‸   |  x  |"},
        {table, TableOp::moveColRight, "|  b  | a   |\n| :-: | --- |\n|  x  | 2‸   |\n|  y  | 1   |"},
        {table, TableOp::alignRight, "|   a |  b  |\n| --: | :-: |\n|   2‸ |  x  |\n|   1 |  y  |"},
        {table, TableOp::format, "| a   |  b  |\n| --- | :-: |\n| 2‸   |  x  |\n| 1   |  y  |"},
        {table, TableOp::sortAsc, "| ‸a   |  b  |\n| --- | :-: |\n| 1   |  y  |\n| 2   |  x  |"},
        {table, TableOp::sortDesc, "| ‸a   |  b  |\n| --- | :-: |\n| 2   |  x  |\n| 1   |  y  |"},
        {"Before\n\n| a | b |\n|---|---|\n| 1‸ | 2 |\n\nAfter", TableOp::deleteTable, "Before\n\n‸\n\nAfter"},
        // The last row cannot move down; a table in fenced code or the front matter is no table.
        {"| a | b |\n|---|---|\n| 1 | 2 |\n| 3‸ | 4 |", TableOp::moveRowDown, "| a | b |\n|---|---|\n| 1 | 2 |\n| 3‸ | 4 |"},
        {"```\n| a | b |\n|---|---|\n| 1‸ | 2 |\n```", TableOp::rowBelow, "```\n| a | b |\n|---|---|\n| 1‸ | 2 |\n```"},
        {"---\ntitle: | a | b |\n|---|---|\n| 1‸ | 2 |\n---\n", TableOp::deleteTable,
         "---\ntitle: | a | b |\n|---|---|\n| 1‸ | 2 |\n---\n"},
    };
    for (const OpCase& c : cases) {
        Editor editor(c.before);
        editor.controller->tables().performTableOp(c.op);
        EXPECT_EQ(editor.marked(), marked(c.after)) << c.before << " " << TableOps::rawValue(c.op).toStdString();
        // The string_view compares characters; two const char* would compare addresses. Equal
        // texts mark a case that must be refused, and such a case may not leave an undo step.
        if (std::string_view(c.before) == c.after) {
            EXPECT_EQ(editor.undoSteps(), 0);
            continue;
        }
        EXPECT_EQ(editor.controller->undoActionName(), TableOps::title(c.op));
        // One undo has to bring back the whole text, which fails if the operation was recorded in
        // several steps. Only the text is compared here, not the caret.
        editor.view().undo();
        EXPECT_EQ(editor.text(), Marked::parse(marked(c.before)).text) << TableOps::rawValue(c.op).toStdString();
    }
}

// The columns are padded already and a single body row is sorted in any order, so neither call has
// text to change. The caret still ends before "a" because sorting moves it to the header cell, and
// that move may not count as an edit.
TEST(TableOps, AnEditThatChangesNothingOnlyMovesTheCaret)
{
    Editor editor("| a   | b   |\n| --- | --- |\n| 1‸   | 2   |");
    editor.controller->tables().performTableOp(TableOp::format);
    editor.controller->tables().performTableOp(TableOp::sortAsc);
    EXPECT_EQ(editor.marked(), marked("| ‸a   | b   |\n| --- | --- |\n| 1   | 2   |"));
    EXPECT_EQ(editor.undoSteps(), 0);
}

TEST(TableOps, OnlyTheCsvCopyWorksReadOnly)
{
    // The quotes belong to the cell's text. In CSV each of them is doubled and the field is
    // wrapped in another pair, so "x, y" with its quotes comes out with three quotes on either
    // side.
    Editor editor("| a | b |\n|---|---|\n| 1‸ | \"x, y\" |");
    editor.view().setReadOnly(true);
    // Text left on the clipboard by an earlier copy could otherwise satisfy the check below.
    QGuiApplication::clipboard()->clear();
    // Every operation runs, so the unchanged text and the absent beep hold for the refused ones,
    // and the clipboard shows that the CSV copy got through.
    for (TableOp op : TableOps::all()) editor.controller->tables().performTableOp(op);
    EXPECT_EQ(editor.marked(), marked("| a | b |\n|---|---|\n| 1‸ | \"x, y\" |"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a,b\n1,\"\"\"x, y\"\"\""));
    EXPECT_EQ(editor.beeps, 0);
}

TEST(TableOps, RawValuesAndTitles)
{
    for (TableOp op : TableOps::all()) EXPECT_EQ(TableOps::fromRawValue(TableOps::rawValue(op)), op);
    // The lookup must not bend to a different capitalisation: a spelling that is no raw value
    // gives nullopt, not some default operation.
    EXPECT_EQ(TableOps::fromRawValue(u"RowAbove"), std::nullopt);
    EXPECT_EQ(TableOps::title(TableOp::colLeft), QStringLiteral("Insert Column Left"));
    EXPECT_EQ(TableOps::title(TableOp::alignNone), QStringLiteral("Remove Column Alignment"));
    EXPECT_EQ(TableOps::title(TableOp::edit), QStringLiteral("Edit Table\u2026"));
}

struct KeyCase {
    const char* before;
    Qt::Key key;
    const char* after;
    const char* undoName;  // empty when no undo step may be recorded
};

// Tab from the last header cell skips the delimiter row and selects the "1" below it; Shift+Tab
// goes from "1" back to "b" the same way. Tab in the very last cell appends a row, and as the new
// cell has nothing to select, only a caret is expected there.
TEST(TableKeys, ReturnTabAndShiftTab)
{
    const KeyCase cases[] = {
        // Return on the last row adds one, on an empty last row leaves the table, on the header
        // only moves down.
        {"| a | b |\n|---|---|\n| 1 | 2‸ |", Qt::Key_Return, "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n|     | ‸    |",
         "Insert Row Below"},
        {"| a | b |\n|---|---|\n| 1 | 2 |\n|  | ‸ |\nNext", Qt::Key_Return, "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n‸\nNext",
         "Typing"},
        {"| a   | b‸   |\n| --- | --- |\n| 1   | 2   |\n| 3   | 4   |", Qt::Key_Return,
         "| a   | b   |\n| --- | --- |\n| 1   | ‸2   |\n| 3   | 4   |", ""},
        {"| a   | b‸   |\n| --- | --- |\n| 1   | 2   |", Qt::Key_Tab, "| a   | b   |\n| --- | --- |\n| «1»   | 2   |",
         ""},
        {"| a   | b   |\n| --- | --- |\n| 1‸   | 2   |", Qt::Key_Backtab, "| a   | «b»   |\n| --- | --- |\n| 1   | 2   |",
         ""},
        {"| a   | b   |\n| --- | --- |\n| 1   | 2‸   |", Qt::Key_Tab,
         "| a   | b   |\n| --- | --- |\n| 1   | 2   |\n| ‸    |     |", "Next Cell"},
        // Pipes in code are no table.
        {"```\n| a | b |\n|---|---|\n| 1 | 2 |‸\n```", Qt::Key_Return, "```\n| a | b |\n|---|---|\n| 1 | 2 |\n‸\n```",
         ""},
    };
    for (const KeyCase& c : cases) {
        Editor editor(c.before);
        // Return carries a carriage return as its text, while both Tab keys are sent with none and
        // have to be recognised by key code.
        editor.press(c.key, c.key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        EXPECT_EQ(editor.marked(), marked(c.after)) << c.before;
        // This compares the name, not the number of steps. Return in the fenced block does change
        // the text and still expects an empty name.
        EXPECT_EQ(editor.controller->undoActionName(), QString::fromUtf8(c.undoName)) << c.before;
    }
}

struct ShortcutCase {
    const char* before;
    Qt::Key key;
    bool expands;
};

// The first number gives the rows and the optional second one the columns. Indentation and spaces
// around the comma are accepted; 0 rows, 51 rows and 21 columns are refused. So are text after the
// numbers, a caret before the line's end, a line directly below a table row and a line in fenced
// code.
TEST(TableShortcut, ExpandsOnlyAWholeShortcutLineAtTheCaret)
{
    const ShortcutCase cases[] = {
        {"@t:3,4‸", Qt::Key_Tab, true},
        {"Intro\n  @t:2 , 3‸", Qt::Key_Space, true},
        {"@t:1‸", Qt::Key_Space, true},
        {"@t:0,2‸", Qt::Key_Tab, false},
        {"@t:51‸", Qt::Key_Tab, false},
        {"@t:2,21‸", Qt::Key_Space, false},
        {"@t:2,2 x‸", Qt::Key_Tab, false},
        {"@t:2‸,2", Qt::Key_Tab, false},
        {"| a | b |\n@t:2,2‸", Qt::Key_Tab, false},
        {"```\n@t:2,2‸\n```", Qt::Key_Tab, false},
    };
    for (const ShortcutCase& c : cases) {
        Editor editor(c.before);
        const QString before = editor.marked();
        editor.press(c.key, c.key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        // None of the inputs holds a pipe, a space and two dashes in a row, so finding them means
        // that a delimiter row was written.
        const bool expanded = editor.text().contains(u"| --");
        EXPECT_EQ(expanded, c.expands) << c.before << " gave " << editor.text().toStdString();
        if (!expanded) continue;
        EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Insert Table"));
        // The first header cell holds the caret, and the table keeps its cell widths while empty.
        std::optional<scrivlet::TableLocation> at = editor.controller->tables().tableLocation();
        // The lines below dereference the location, so an empty one has to end the test here.
        ASSERT_TRUE(at) << c.before;
        EXPECT_EQ(at->row, 0);
        EXPECT_EQ(at->column, 0);
        EXPECT_TRUE(at->table.minimumWidths.has_value());
        // The text was captured with its caret mark, so the undo has to restore the caret's place
        // as well as the shortcut.
        editor.view().undo();
        EXPECT_EQ(editor.marked(), before) << c.before;
    }
}

TEST(TableShortcut, SizesCellsToTheEditorWidthAndKeepsThemWhileFilledIn)
{
    // Long enough to scroll: the scroll bar's width is the lines' already.
    Editor editor(("Intro\n@t:2,4‸" + std::string(60, '\n') + "End").c_str());
    // The scroll bar takes its width from the viewport only once the widget is shown, and the
    // column count measured below depends on that.
    editor.show();
    ASSERT_TRUE(editor.view().verticalScrollBar()->isVisible());
    // 100 columns: (100 - 1) / 4 - 3 = 21 a cell.
    const qreal em = QFontMetricsF(editor.controller->highlighter().baseFont()).horizontalAdvance(u'M');
    // The extra half column absorbs the fraction of a pixel lost in int(), so the count still
    // comes out as 100 and not 99. The document margin counts twice, for left and right.
    const qreal wanted = 100.5 * em + 2 * editor.view().document()->documentMargin();
    // Widening the view by what its viewport lacks leaves out the frame and the scroll bar without
    // having to know their sizes.
    editor.view().resize(editor.view().width() + int(wanted) - editor.view().viewport()->width(), 400);
    ASSERT_EQ(editor.controller->tables().editorColumns(), 100);
    editor.press(Qt::Key_Tab);
    const QString header = editor.text().section(u'\n', 2, 2);
    // A cell of 21 with a space on either side makes 23. Four of them and five pipes take 97 of
    // the 100 columns. A single arg() fills all four places, since they share one number.
    EXPECT_EQ(header, QStringLiteral("|%1|%1|%1|%1|").arg(QString(23, u' ')));
    editor.press(Qt::Key_A, QStringLiteral("a"));
    editor.press(Qt::Key_Tab);
    // The typed letter has to use up a padding space. If leaving the cell shrank the column to its
    // content, the header would get shorter.
    EXPECT_EQ(editor.text().section(u'\n', 2, 2).size(), header.size());
    EXPECT_TRUE(editor.text().section(u'\n', 2, 2).startsWith(u"| a "));
}

TEST(TableShortcut, RowsStayOneLineWhenTheTableBringsTheScrollBar)
{
    Editor editor("Intro\n@t:20,4‸");
    // Only with wrapping on can a row that is too wide break into a second line, which is what the
    // line count at the end looks for.
    editor.controller->setSoftWrap(true);
    editor.show();
    ASSERT_FALSE(editor.view().verticalScrollBar()->isVisible());
    // 101 columns without the scroll bar: four cells of (101 - 1) / 4 = 25 fill the line exactly.
    const qreal em = QFontMetricsF(editor.controller->highlighter().baseFont()).horizontalAdvance(u'M');
    // The viewport is measured while no scroll bar is there. Once the new rows bring one, fewer
    // than 101 columns remain, so cells that fill the line exactly would wrap.
    const qreal wanted = 101.5 * em + 2 * editor.view().document()->documentMargin();
    editor.view().resize(editor.view().width() + int(wanted) - editor.view().viewport()->width(), 400);
    editor.press(Qt::Key_Tab);
    // Lets pending layout work run, so that the scroll bar and the line count are read in their
    // final state.
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor.view().verticalScrollBar()->isVisible());
    const QTextBlock header = editor.view().document()->findBlockByNumber(2);
    ASSERT_TRUE(header.text().startsWith(u'|'));
    EXPECT_EQ(header.layout()->lineCount(), 1);
}

// The shortcut is typed key by key, so the history holds typing before the expansion. One undo
// must stop at "@t:2": the typing stays, and the space that set off the expansion does not come
// back.
TEST(TableShortcut, UndoTakesBackTheExpansionAloneAfterTyping)
{
    Editor editor("‸");
    for (QChar c : QStringLiteral("@t:2"))
        editor.press(Qt::Key_unknown, QString(c));
    editor.press(Qt::Key_Space, QStringLiteral(" "));
    ASSERT_TRUE(editor.text().contains(u"| --"));
    editor.view().undo();
    EXPECT_EQ(editor.marked(), marked("@t:2‸"));
}

TEST(TableAutoFormat, FormatsTheTableTheCaretLeftOnce)
{
    // Both tables are unpadded, so it can be seen which of them was formatted and when.
    const QString text = QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n| c | d |\n|---|---|\n| 3 | 4 |\n\nEnd");
    const QString firstFormatted = QStringLiteral("| a   | b   |\n| --- | --- |\n| 1   | 2   |");
    Editor editor("");
    editor.controller->replaceAllText(text, false);
    editor.select({2, 0});
    editor.select({text.indexOf(u"| 1") + 2, 0});
    EXPECT_EQ(editor.text(), text) << "moving within a table formats nothing";
    editor.select({text.indexOf(u"| c") + 2, 0});
    EXPECT_TRUE(editor.text().startsWith(firstFormatted + QStringLiteral("\n\n| c | d |")));
    EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Format Table"));
    EXPECT_EQ(editor.marked().section(u'\n', 4, 4), marked("| ‸c | d |"));
    editor.select({editor.text().size(), 0});
    EXPECT_TRUE(editor.text().endsWith(u"| 3   | 4   |\n\nEnd"));
    const int steps = editor.undoSteps();
    // The caret enters the first table again and leaves it; since its columns are aligned by now,
    // no further step may appear.
    editor.select({0, 0});
    editor.select({editor.text().size(), 0});
    EXPECT_EQ(editor.undoSteps(), steps) << "an aligned table is left alone";

    // Two separate conditions must each prevent the formatting: the setting turned off in an
    // editable view, and a read-only view with the setting left alone.
    for (bool readOnly : {false, true}) {
        Editor off("");
        off.controller->replaceAllText(text, false);
        if (readOnly) off.view().setReadOnly(true);
        else off.settings.setAutoFormatTables(false);
        off.select({2, 0});
        off.select({text.size(), 0});
        EXPECT_EQ(off.text(), text);
    }
}

// A word typed in a table is spell-marked once the caret leaves it; a text put in place of the
// whole (a reload from disk) moves the caret, and that may neither format the old table's lines
// in the new text nor edit it in any way.
TEST(TableAutoFormat, AWholeTextPutInPlaceWhileTheCaretIsInATableIsTakenAsGiven)
{
    for (const char* typed : {"x", "word"}) {
        Editor editor("Intro\n\n| a | b |\n|---|---|\n| 1‸ | 2 |\n\nEnd");
        editor.show();
        for (QChar letter : QString::fromUtf8(typed)) editor.press(Qt::Key_X, letter);
        // The longer first line and the additional row shift the table, so positions remembered
        // from the old text would fall on different characters here.
        const QString reloaded = QStringLiteral("Other intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| more | cells |\n\nEnd");
        editor.controller->replaceAllText(reloaded, false);
        EXPECT_EQ(editor.text(), reloaded) << typed;
        // The replacement is made without undo and the typing before it is no longer undoable, so
        // any step found here would come from an edit made to the new text.
        EXPECT_EQ(editor.undoSteps(), 0) << typed;
    }
}

TEST(TableLocation, AgreesWithTheWholeTextSearch)
{
    // The pieces include near misses: a row without outer pipes, a delimiter row with one column
    // too few, an escaped pipe, and a fence that may open without ever being closed.
    const char* pieces[] = {"| a | b |", "|---|:--|", "| 1 | 2 |", "x | y", "", "```", "plain", "| --- |", "\\| no"};
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 40; ++round) {
        QStringList lines;
        for (int i = 0; i < 12; ++i) lines << QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
        const QString text = lines.join(u'\n');
        Editor editor("");
        editor.controller->replaceAllText(text, false);
        // The position after the last character is a valid caret place too, hence the inclusive
        // bound.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            std::optional<scrivlet::TableLocation> fast = editor.controller->tables().tableLocation(i);
            std::optional<scrivlet::TableLocation> slow = scrivlet::TableEditor::locate(text, i);
            ASSERT_EQ(fast.has_value(), slow.has_value()) << text.toStdString() << " at " << i;
            if (fast) {
                EXPECT_EQ(*fast, *slow) << text.toStdString() << " at " << i;
            }
        }
    }
}

TEST(TableMenu, AnImageInATableListsTheTableFirst)
{
    Editor editor("| a | b |\n|---|---|\n| ![x](https://example.org/x.png)‸ | 2 |");
    // Two characters past the start of "![x" is still inside the image, so both the table's and
    // the image's entries apply.
    std::unique_ptr<QMenu> menu = editor.view().contextMenuAt(editor.text().indexOf(u"![x") + 2);
    QStringList titles;
    for (QAction* action : menu->actions().mid(0, 5)) titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{"Table", "Set Width\u2026", "Download to Images Folder", "Remove Image", "-"}));
}

TEST(TableMenu, SevenGroupsOverATableOnly)
{
    Editor editor("Text\n| a | b |\n|---|---|\n| 1‸ | 2 |\n| 0 | 3 |");
    std::unique_ptr<QMenu> outside = editor.view().contextMenuAt(1);
    for (QAction* action : outside->actions()) EXPECT_NE(action->text(), QStringLiteral("Table"));

    // The click falls in column b while the caret stays in column a, so the result below tells
    // which of the two the operation used.
    std::unique_ptr<QMenu> menu = editor.view().contextMenuAt(editor.text().indexOf(u"| b") + 2);
    ASSERT_EQ(menu->actions().value(0)->text(), QStringLiteral("Table"));
    QMenu* table = menu->actions().value(0)->menu();
    ASSERT_TRUE(table);
    QStringList titles;
    for (QAction* action : table->actions()) titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles.join(u'/'),
              QStringLiteral("Edit Table\u2026/Format Table/-/Insert Row Above/Insert Row Below/Insert Column Left/"
                             "Insert Column Right/-/Delete Row/Delete Column/Delete Table/-/Move Row Up/Move Row Down/"
                             "Move Column Left/Move Column Right/-/Align Column Left/Align Column Center/"
                             "Align Column Right/Remove Column Alignment/-/Sort Ascending by Column/"
                             "Sort Descending by Column/-/Copy Table as CSV"));
    // The operation runs on the clicked cell.
    table->actions().at(table->actions().size() - 3)->trigger();
    EXPECT_EQ(editor.marked(), marked("Text\n| a   | ‸b   |\n| --- | --- |\n| 0   | 3   |\n| 1   | 2   |")) << "sorted descending";
}

TEST(TableCommands, FormatAndConvertSelection)
{
    // The converted table stands apart from the text around it, however the selection met that text.
    const struct {
        // Blank lines are added only where they are missing. "Intro" followed by one line feed
        // gets a second, while an existing blank line is not doubled. Blank lines selected along
        // with the data stay outside the table, and the new selection covers just the table.
        const char* before;
        const char* after;
    } conversions[] = {
        {"Intro\n«name,age\nAda,36»\n", "Intro\n\n«| name | age |\n| ---- | --- |\n| Ada  | 36  |»\n"},
        {"- [ ] one\n- [x] two\n«\nname,age\nAda,36»",
         "- [ ] one\n- [x] two\n\n«| name | age |\n| ---- | --- |\n| Ada  | 36  |»"},
        {"Intro «name,age\nAda,36\n»Outro\n", "Intro \n\n«| name | age |\n| ---- | --- |\n| Ada  | 36  |»\n\nOutro\n"},
        {"Intro\n\n«name,age\nAda,36»\nOutro", "Intro\n\n«| name | age |\n| ---- | --- |\n| Ada  | 36  |»\n\nOutro"},
        {"Intro\n«\n\nname,age\nAda,36\n\n»\nOutro",
         "Intro\n\n\n«| name | age |\n| ---- | --- |\n| Ada  | 36  |»\n\n\nOutro"},
        {"«name,age\nAda,36»", "«| name | age |\n| ---- | --- |\n| Ada  | 36  |»"},
    };
    for (const auto& c : conversions) {
        Editor editor(c.before);
        editor.controller->perform(FormatCommand::convertToTable);
        EXPECT_EQ(editor.marked(), marked(c.after)) << c.before;
        EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Convert to Table"));
    }

    Editor format("| a | b |\n|---|---|\n| 1‸ | 2 |");
    format.controller->perform(FormatCommand::formatTable);
    // "1" is padded to three characters, and the caret stays directly behind the digit, not at the
    // end of the padding.
    EXPECT_EQ(format.marked(), marked("| a   | b   |\n| --- | --- |\n| 1‸   | 2   |"));
    EXPECT_EQ(format.controller->undoActionName(), QStringLiteral("Format Table"));
}

}  // namespace
}  // namespace agendo::ui
