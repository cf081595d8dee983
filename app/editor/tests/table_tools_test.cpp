/*
 * Checks table editing in the Markdown editor as a user meets it: the toolbar over a table, the
 * grid that picks a new table's size, the floating panel around it and the dialog that edits a
 * whole table. Texts carry "‸" for the caret and "«»" for a selection, so one comparison covers
 * both the text and where the caret ends up. Focus and visibility need a real, active window, and
 * some changes arrive through the event loop, so tests process events before they look. Placement
 * rules are plain functions of rectangles and are checked with numbers.
 */
#include "marked_editor.h"
#include "editor/table_assist.h"

#include "editor/anchored_panel.h"
#include "editor/table_grid_picker.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

using scrivlet::MarkdownTable;
using scrivlet::TableAlignment;

QString marked(const char* text)
{
    return QString::fromUtf8(text);
}

// Sends the key straight to the widget, so it works without a window or focus. The event is
// handled before this returns, and no key release follows.
void press(QWidget* widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The editor in a window beside a search field, the caret in the text view.
struct WindowedEditor : MarkedEditor {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);

    explicit WindowedEditor(const char* text) : MarkedEditor(QString::fromUtf8(text))
    {
        // Without wrapping, each table row takes one line on screen, so the window's width does
        // not affect the positions.
        controller->setSoftWrap(false);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        // This makes the view a child of the window, which the destructor has to undo.
        layout->addWidget(&view());
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        // Focus counts only in an active window. Without this wait the toolbar could stay hidden
        // for reasons that have nothing to do with the test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        view().setFocus();
        QCoreApplication::processEvents();
    }
    // The window is destroyed before the base part with the controller, and it would delete the
    // view as its child. Detaching the view leaves it to the controller.
    ~WindowedEditor() { view().setParent(nullptr); }

    TableToolbar* bar() const { return controller->tables().toolbar(); }
    // The toolbar may not exist yet, so a null pointer counts as not shown.
    bool barShown() const { return bar() && bar()->isVisible(); }
    // Finds a button by its accessible name and returns null when there is none. The toolbar
    // itself must exist, so check barShown() first.
    QToolButton* button(const QString& name) const
    {
        for (QToolButton* button : bar()->findChildren<QToolButton*>())
            if (button->accessibleName() == name) return button;
        return nullptr;
    }
};

// The caret is in the first body cell, and the second column is centred, so a rewritten table also
// shows whether alignment survives.
constexpr const char* tableText = "Intro\n\n| a | b |\n|---|:-:|\n| 1‸ | 2 |\n\nEnd";

TEST(TableToolbar, ShowsOnlyForAnEditableFocusedCaretInATable)
{
    struct Case {
        const char* name;
        const char* text;
        // May be empty; the case then tests the text and caret as they are.
        std::function<void(WindowedEditor&)> change;
        bool shown;
    };
    // The fenced code and front matter cases hold the same pipe rows as a real table, with the
    // caret on one of them. The bar must go by the block the caret is in, not by the look of the
    // line.
    const Case cases[] = {
        {"caret in a table", tableText, {}, true},
        {"caret outside", "Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nEnd‸", {}, false},
        {"pipes in fenced code", "```\n| a | b |\n|---|---|\n| 1‸ | 2 |\n```", {}, false},
        {"pipes in the front matter", "---\ntitle: | a | b |\n|---|---|\n| 1‸ | 2 |\n---\n", {}, false},
        {"preference off", tableText, [](WindowedEditor& e) { e.settings.setShowTableToolbar(false); }, false},
        {"read-only", tableText, [](WindowedEditor& e) { e.view().setReadOnly(true); }, false},
        {"focus in another view", tableText, [](WindowedEditor& e) { e.field->setFocus(); }, false},
    };
    for (const Case& c : cases) {
        WindowedEditor editor(c.text);
        editor.controller->tables().updateToolbar();
        if (c.change) {
            c.change(editor);
            // The preference and the focus take effect on the next turn of the event loop.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // The update is asked for directly, so this test covers the decision to show the bar.
            // That the bar updates unasked is the next test's subject.
            editor.controller->tables().updateToolbar();
        }
        EXPECT_EQ(editor.barShown(), c.shown) << c.name;
    }
}

// Nothing here calls updateToolbar(): the bar has to react to focus and settings through its own
// connections, within one turn of the event loop.
TEST(TableToolbar, FollowsFocusAndThePreferenceByItself)
{
    WindowedEditor editor(tableText);
    ASSERT_TRUE(editor.barShown());
    editor.field->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor.barShown());
    editor.view().setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.barShown());
    editor.settings.setShowTableToolbar(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor.barShown());
}

TEST(TableToolbar, PlacementRules)
{
    const QSize size(200, 24);
    const QRect visible(0, 0, 600, 400);
    struct Case {
        const char* name;
        QRect first, last;
        QRect expected;
    };
    // The bar's bottom row of pixels lies on the top of the first line: 100 - 24 + 1 = 77. With
    // the first line at 10 that would be -13, so the bar goes below the last line, at 60 + 18 =
    // 78. Below a last line at 380 it would end at 422, past 400, so it is pinned at 2. Sideways
    // it keeps 4 pixels from the edges: 600 - 200 - 4 = 396.
    const Case cases[] = {
        {"on the first line", {40, 100, 1, 18}, {40, 160, 1, 18}, {40, 77, 200, 24}},
        {"below the last line at the top", {40, 10, 1, 18}, {40, 60, 1, 18}, {40, 78, 200, 24}},
        {"pinned when the last line is out of view", {40, -300, 1, 18}, {40, -40, 1, 18}, {40, 2, 200, 24}},
        {"pinned when below does not fit", {40, 10, 1, 18}, {40, 380, 1, 18}, {40, 2, 200, 24}},
        {"inside the right edge", {550, 100, 1, 18}, {550, 160, 1, 18}, {396, 77, 200, 24}},
        {"inside the left edge", {-30, 100, 1, 18}, {-30, 160, 1, 18}, {4, 77, 200, 24}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableToolbarGeometry(c.first, c.last, visible, size), c.expected) << c.name;
}

TEST(TableToolbar, SitsOnTheTableAndFollowsScrolling)
{
    QString text;
    // Sixty lines on either side of the table leave room to scroll and keep the bar away from the
    // special cases at the top.
    for (int i = 0; i < 60; ++i) text += QStringLiteral("line %1\n").arg(i);
    text += QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n");
    for (int i = 0; i < 60; ++i) text += QStringLiteral("after %1\n").arg(i);
    WindowedEditor editor("");
    editor.view().setPlainText(text);
    // Two characters past the "| 1" match is the "1" itself, and a length of 0 makes it a plain
    // caret.
    editor.select({text.indexOf(u"| 1") + 2, 0});
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor.barShown());
    // Measured anew on each call, since scrolling moves the header line.
    const auto headerTop = [&] { return editor.controller->rectForCharacterAt(text.indexOf(u"| a")).top(); };
    EXPECT_EQ(editor.bar()->geometry().bottom(), headerTop());
    QScrollBar* scroll = editor.view().verticalScrollBar();
    scroll->setValue(scroll->value() + 3);
    // No events are processed after the scroll, so the bar must have moved within the same call.
    EXPECT_EQ(editor.bar()->geometry().bottom(), headerTop());
}

TEST(TableToolbar, ButtonsAreNamedAndKeepTheCaretInTheText)
{
    WindowedEditor editor(tableText);
    ASSERT_TRUE(editor.barShown());
    EXPECT_EQ(editor.bar()->accessibleName(), QStringLiteral("Table"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(editor.bar())->role(), QAccessible::Grouping);
    QStringList names;
    for (QToolButton* button : editor.bar()->findChildren<QToolButton*>()) {
        names << button->accessibleName();
        EXPECT_EQ(button->toolTip(), button->accessibleName());
        // A button that took the focus would take it from the text, and the bar hides when the
        // text loses focus.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(names, (QStringList{"Insert row above", "Insert row below", "Insert column left", "Insert column right",
                                  "Delete row", "Delete column", "Move row or column", "Column alignment",
                                  "Format table", "More table actions"}));
    // A click between the buttons leaves the caret where it is.
    const QString before = editor.marked();
    // The point (1, 1) is at the bar's corner, beside the buttons. The bar must keep the click
    // from reaching the text beneath, where it would move the caret.
    QTest::mouseClick(editor.bar(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(editor.marked(), before);
    editor.button(QStringLiteral("Insert row below"))->click();
    // Inserting a row also lines up the whole table: columns are padded to at least three
    // characters, the centred one keeps its colons, and the caret lands in the first cell of the
    // new row.
    EXPECT_EQ(editor.marked(), marked("Intro\n\n| a   |  b  |\n| --- | :-: |\n| 1   |  2  |\n| ‸    |     |\n\nEnd"));
    EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Insert Row Below"));
    EXPECT_TRUE(editor.view().hasFocus());
    EXPECT_TRUE(editor.barShown());
}

TEST(TableToolbar, ShowsTheCaretColumnsAlignment)
{
    WindowedEditor editor("| a | b |\n|---|--:|\n| 1‸ | 2 |");
    ASSERT_TRUE(editor.barShown());
    // Asks for a new menu on each call, because the check mark is set for the column the caret is
    // in when the menu is built.
    const auto checked = [&] {
        std::unique_ptr<QMenu> menu = editor.bar()->alignmentMenu();
        QStringList titles;
        for (QAction* action : menu->actions())
            if (action->isChecked()) titles << action->text();
        return titles;
    };
    EXPECT_EQ(editor.bar()->alignment(), TableAlignment::None);
    EXPECT_EQ(checked(), QStringList{"Default"});
    editor.select({editor.text().indexOf(u"2"), 0});
    EXPECT_EQ(editor.bar()->alignment(), TableAlignment::Right);
    EXPECT_EQ(checked(), QStringList{"Right"});

    // A choice in the menu aligns the caret's column.
    std::unique_ptr<QMenu> menu = editor.bar()->alignmentMenu();
    // The entry at index 1 centres the column. The bar reports the new alignment at once, with no
    // event processing in between.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(editor.bar()->alignment(), TableAlignment::Center);
}

TEST(TableToolbar, DeleteTableFromTheMoreMenuHidesTheBar)
{
    WindowedEditor editor(tableText);
    ASSERT_TRUE(editor.barShown());
    std::unique_ptr<QMenu> menu = editor.bar()->moreMenu();
    QStringList titles;
    for (QAction* action : menu->actions()) titles << action->text();
    // The empty title is the separator that sets "Delete Table" apart.
    EXPECT_EQ(titles, (QStringList{"Edit Table…", "Sort Ascending by Column", "Sort Descending by Column",
                                   "Copy Table as CSV", "", "Delete Table"}));
    menu->actions().last()->trigger();
    // The table leaves one empty line with the caret on it. The caret is then in no table, so the
    // bar hides without a further update.
    EXPECT_EQ(editor.marked(), marked("Intro\n\n‸\n\nEnd"));
    EXPECT_FALSE(editor.barShown());
}

TEST(TableGridPicker, HoverAndPick)
{
    TableGridPicker picker(2, 3);
    std::vector<std::pair<int, int>> picks;
    picker.onPick = [&](int rows, int columns) { picks.emplace_back(rows, columns); };
    EXPECT_EQ(picker.label(), QStringLiteral("2 × 3 table"));
    // Cells count from zero and labels from one: cell(3, 1) stands for 4 rows and 2 columns.
    QWidget* cell = picker.cell(3, 1);
    EXPECT_EQ(cell->accessibleName(), QStringLiteral("4 × 2 table"));
    // The enter event is sent by hand, so the test does not depend on where the real pointer is,
    // and the picker need not be shown.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(cell, &enter);
    EXPECT_EQ(picker.label(), QStringLiteral("4 × 2 table"));
    EXPECT_EQ(std::pair(picker.hoverRows(), picker.hoverColumns()), std::pair(4, 2));
    static_cast<QAbstractButton*>(cell)->click();

    // The keys move the highlight inside the grid, Return picks.
    press(&picker, Qt::Key_Right);
    // From 4 × 2, Right gives 4 × 3 and Up gives 3 × 3. Twelve times Down would reach 15 rows, but
    // the highlight stops at the grid's tenth, so Return picks 10 × 3.
    press(&picker, Qt::Key_Up);
    for (int i = 0; i < 12; ++i) press(&picker, Qt::Key_Down);
    press(&picker, Qt::Key_Return);
    EXPECT_EQ(picks, (std::vector<std::pair<int, int>>{{4, 2}, {10, 3}}));
}

TEST(AnchoredPanel, PlacementRules)
{
    const QRect window(0, 0, 800, 600);
    const QSize size(200, 150);
    struct Case {
        const char* name;
        QRect anchor;
        QPoint expected;
        QRect room;
    };
    // The panel starts 12 pixels left of the anchor and 6 below it: 100 - 12 = 88 and 100 + 18 + 6
    // = 124. It keeps 8 pixels from the sides, as in 800 - 200 - 8 = 592. From an anchor at 500 it
    // would reach 674, past 600, so it goes above: 500 - 6 - 150 = 344. The last two cases shrink
    // the room, and the same rules then count from the room's edges, as in 50 + 8 = 58.
    const Case cases[] = {
        {"below the anchor", {100, 100, 2, 18}, {88, 124}, window},
        {"inside the left edge", {4, 100, 2, 18}, {8, 124}, window},
        {"inside the right edge", {790, 100, 2, 18}, {592, 124}, window},
        {"above near the bottom", {100, 500, 2, 18}, {88, 344}, window},
        {"above a line of several rows", {100, 400, 2, 100}, {88, 244}, window},
        {"above near the screen's bottom", {100, 300, 2, 18}, {88, 144}, {0, 0, 800, 400}},
        {"inside the screen's left edge", {4, 100, 2, 18}, {58, 124}, {50, 0, 750, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnchoredPanel::placement(c.anchor, size, c.room), QRect(c.expected, size)) << c.name;
}

TEST(AnchoredPanel, OneAtATimeClosedByEscapeOrAClickElsewhere)
{
    WindowedEditor editor("Text‸");
    // A closed panel may be deleted at any time. QPointer turns null then, where a plain pointer
    // would dangle.
    QPointer<AnchoredPanel> first = AnchoredPanel::show(new TableGridPicker(2, 3), {10, 10, 2, 18}, &editor.view());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->content()->hasFocus());
    QPointer<AnchoredPanel> second = AnchoredPanel::show(new TableGridPicker(2, 3), {10, 10, 2, 18}, &editor.view());
    // Both outcomes are fine: the first panel may be deleted already or be hidden and waiting for
    // it.
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(AnchoredPanel::current(), second);

    // A click on the panel itself keeps it open.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(AnchoredPanel::current(), second);
    // The key goes to the content, which has the focus, and the panel around it has to catch it.
    // Closing gives the focus back to the text.
    press(second->content(), Qt::Key_Escape);
    EXPECT_EQ(AnchoredPanel::current(), nullptr);
    EXPECT_TRUE(editor.view().hasFocus());

    // A click in another window leaves it open; one in its own window closes it.
    QPointer<AnchoredPanel> third = AnchoredPanel::show(new TableGridPicker(2, 3), {10, 10, 2, 18}, &editor.view());
    QWidget other;
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(AnchoredPanel::current(), third);
    // The search field shares the panel's window, so this click counts as one elsewhere.
    QTest::mouseClick(editor.field, Qt::LeftButton);
    EXPECT_EQ(AnchoredPanel::current(), nullptr);

    // Without a window nothing is shown.
    EXPECT_EQ(AnchoredPanel::show(new TableGridPicker(2, 3), {}, nullptr), nullptr);
}

TEST(InsertTable, PicksItsSizeInTheGrid)
{
    WindowedEditor editor("Text‸");
    editor.controller->perform(FormatCommand::table);
    // The command inserts nothing yet. It opens the grid, and the text changes once a size is
    // picked.
    AnchoredPanel* panel = AnchoredPanel::current();
    ASSERT_TRUE(panel);
    auto* picker = qobject_cast<TableGridPicker*>(panel->content());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->label(), QStringLiteral("2 × 3 table"));
    // Row 0 and column 1 stand for a 1 × 2 table. The picked rows are body rows; the header comes
    // on top of them.
    static_cast<QAbstractButton*>(picker->cell(0, 1))->click();
    EXPECT_EQ(AnchoredPanel::current(), nullptr);
    // A blank line sets the table off from the paragraph before it. The first heading is selected,
    // so typing replaces it.
    EXPECT_EQ(editor.marked(), marked("Text\n\n| «Column 1» | Column 2 |\n| -------- | -------- |\n|          |          |\n"));
    EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Insert Table"));
    EXPECT_TRUE(editor.view().hasFocus());
}

TEST(InsertTable, TheGridNeverCoversTheCaretLine)
{
    QString paragraph;
    // Twenty-five words are too long for one line of the 700 pixel window, so the caret's line
    // wraps and the grid has to keep clear of all its rows.
    for (int i = 0; i < 25; ++i) paragraph += QStringLiteral("word%1 ").arg(i);
    QString lines;
    for (int i = 0; i < 60; ++i) lines += QStringLiteral("Line %1\n").arg(i);
    struct Case {
        const char* name;
        QString text;
        // Whether the window is moved to reach past the screen's bottom, the caret line just above it.
        bool pastScreen = false;
    };
    // In the last case first(60) counts characters, not lines: eight lines of seven characters
    // make 56, and the "Line" left over joins the caret's line, which is the ninth.
    const Case cases[] = {
        {"the caret at the start of a wrapped line near the top", marked("‸") + paragraph + u'\n' + lines},
        {"the caret at the end of a wrapped line near the bottom", lines + paragraph + marked("‸\n") + lines},
        {"the caret near the screen's bottom in a window reaching past it",
         lines.first(60) + marked("Table here‸\n") + lines, true},
    };
    for (const Case& c : cases) {
        WindowedEditor editor(c.text.toUtf8().constData());
        // WindowedEditor turns wrapping off, and these cases depend on it.
        editor.controller->setSoftWrap(true);
        const QRect screen = editor.window.screen()->availableGeometry();
        QCoreApplication::processEvents();
        editor.view().ensureCursorVisible();
        const QTextBlock line = editor.view().textCursor().block();
        // Gives the caret's whole block, all wrapped rows included, in screen coordinates. It is
        // worked out on each call because the window may have moved since.
        const auto lineOnScreen = [&] {
            const QRect rect = editor.view().lineRect(line).toRect();
            return QRect(editor.view().viewport()->mapToGlobal(rect.topLeft()), rect.size());
        };
        if (c.pastScreen) {
            editor.window.resize(700, screen.height());
            // Moves the window down until the caret's line ends 40 pixels above the screen's
            // bottom. With the screen ending at 799 and the line at 250 the shift is 509, which
            // puts the line's end at 759.
            editor.window.move(editor.window.x(), editor.window.y() + screen.bottom() - 40 - lineOnScreen().bottom());
            QCoreApplication::processEvents();
            // Checks the setup: unless the window really reaches past the screen, the case would
            // pass without testing anything.
            ASSERT_GT(editor.window.frameGeometry().bottom(), screen.bottom());
        } else {
            ASSERT_GT(line.layout()->lineCount(), 1) << c.name;
        }

        editor.controller->perform(FormatCommand::table);
        AnchoredPanel* panel = AnchoredPanel::current();
        ASSERT_TRUE(panel) << c.name;
        // The panel is a widget inside the window, so its rectangle is turned into screen
        // coordinates before it is compared with the line and the screen.
        const QRect placed(panel->mapToGlobal(QPoint(0, 0)), panel->size());
        EXPECT_FALSE(placed.intersects(lineOnScreen())) << c.name;
        EXPECT_TRUE(screen.contains(placed)) << c.name;
        EXPECT_TRUE(editor.window.rect().contains(panel->geometry())) << c.name;
        // The open panel is shared by the whole application, so it is closed before the next case
        // asks for the current one.
        panel->close();
    }
}

TEST(TableEditorDialog, MovingAColumnOrRowRemovesThenInserts)
{
    const MarkdownTable table({"A", "B", "C"}, std::vector{TableAlignment::Left, TableAlignment::Center, TableAlignment::Right},
                              {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}});
    struct Case {
        qsizetype from, to;
        scrivlet::TableRow header;
        std::vector<TableAlignment> alignments;
        scrivlet::TableRow firstRow;
    };
    using enum TableAlignment;
    // The target counts positions after the column was taken out. Moving 0 to 2 leaves B, C and
    // then puts A at index 2, which gives B, C, A. Alignments and body cells must move along with
    // the header, and an equal source and target change nothing.
    const Case cases[] = {
        {0, 2, {"B", "C", "A"}, {Center, Right, Left}, {"b1", "c1", "a1"}},
        {2, 0, {"C", "A", "B"}, {Right, Left, Center}, {"c1", "a1", "b1"}},
        {1, 1, {"A", "B", "C"}, {Left, Center, Right}, {"a1", "b1", "c1"}},
    };
    for (const Case& c : cases) {
        MarkdownTable moved = table;
        moveTableColumn(moved, c.from, c.to);
        EXPECT_EQ(moved.header, c.header) << c.from << "→" << c.to;
        EXPECT_EQ(moved.alignments, c.alignments);
        EXPECT_EQ(moved.rows[0], c.firstRow);
    }
    TableEditorDialog dialog(table, nullptr);
    // False stands for a row, so this drags the first body row. Dropping it on row 1 swaps the two
    // and ends the drag, which is why the later drop on a column has nothing to move.
    dialog.startDrag(false, 0);
    dialog.dropOnRow(1);
    EXPECT_EQ(dialog.table().rows, (std::vector<scrivlet::TableRow>{{"a2", "b2", "c2"}, {"a1", "b1", "c1"}}));
    // A drop with nothing dragged changes nothing.
    dialog.dropOnColumn(0);
    EXPECT_EQ(dialog.table().header, table.header);
}

// Rebuilding the grid leaves the old controls hidden until they are deleted.
template <typename T>
T* named(QWidget& parent, const QString& name)
{
    // isVisibleTo asks whether the widget would show if its parent did, so this also works for a
    // dialog that was never shown. The name must match in full, and null means no such widget.
    for (T* widget : parent.findChildren<T*>())
        if (widget->isVisibleTo(&parent) && widget->accessibleName() == name) return widget;
    return nullptr;
}

QToolButton* namedButton(QWidget& parent, const QString& name)
{
    return named<QToolButton>(parent, name);
}

void typeInto(QWidget& dialog, const QString& field, const QString& text)
{
    // Fields added to a shown dialog show on the next turn of the event loop.
    QCoreApplication::processEvents();
    QLineEdit* edit = named<QLineEdit>(dialog, field);
    // A failed ASSERT leaves this helper, not the test that called it, so the test goes on without
    // the typed text.
    ASSERT_TRUE(edit) << field.toStdString();
    // With the old content selected, the first key replaces it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST(TableEditorDialog, DeleteButtonsAndKeys)
{
    // A table needs at least one column, so its last column cannot be deleted. It can do without
    // body rows, so its last row can.
    TableEditorDialog oneColumn(MarkdownTable({"A"}, std::nullopt, {{"1"}}), nullptr);
    ASSERT_TRUE(namedButton(oneColumn, QStringLiteral("Delete column 1")));
    EXPECT_FALSE(namedButton(oneColumn, QStringLiteral("Delete column 1"))->isEnabled());
    ASSERT_TRUE(namedButton(oneColumn, QStringLiteral("Delete row 1")));
    EXPECT_TRUE(namedButton(oneColumn, QStringLiteral("Delete row 1"))->isEnabled());
    namedButton(oneColumn, QStringLiteral("Delete row 1"))->click();
    EXPECT_TRUE(oneColumn.table().rows.empty());

    struct Case {
        Qt::Key key;
        int result;
    };
    for (Case c : {Case{Qt::Key_Return, QDialog::Accepted}, Case{Qt::Key_Escape, QDialog::Rejected}}) {
        TableEditorDialog dialog(MarkdownTable({"A", "B"}), nullptr);
        dialog.show();
        QLineEdit* field = dialog.findChild<QLineEdit*>();
        field->setFocus();
        // End puts the caret after "A", so the typed letter gives "Ax" wherever the focus had left
        // the caret.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral("x"));
        QTest::keyClick(field, c.key);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
        // The dialog's table holds the typing even after Escape. Whoever opened the dialog has to
        // look at its result before using the table.
        EXPECT_EQ(dialog.table().header[0], QStringLiteral("Ax"));
    }
}

struct EditTableCase : WindowedEditor {
    // The table is indented by two spaces, so that a saved table also shows whether the indent is
    // kept.
    EditTableCase() : WindowedEditor("Intro\n\n  | a | b |\n  |---|---|\n  | 1‸ | 2 |\n\nEnd") {}
    // Opens the dialog through the same command as the toolbar. The reference belongs to the
    // controller's table tools, so do not delete it.
    TableEditorDialog& open()
    {
        controller->tables().performTableOp(TableOp::edit);
        EXPECT_TRUE(controller->tables().editor());
        return *controller->tables().editor();
    }
};

TEST(EditTable, SaveWritesTheTableBackAndCancelDoesNot)
{
    EditTableCase editor;
    TableEditorDialog& dialog = editor.open();
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.size(), QSize(720, 420));
    dialog.addColumn();
    typeInto(dialog, QStringLiteral("Row 1, column 3"), QStringLiteral("3"));
    dialog.accept();
    // Saving replaces the whole table, lined up and with its indent, and puts the caret into the
    // first header cell, not back into the cell it came from.
    EXPECT_EQ(editor.marked(),
              marked("Intro\n\n  | ‸a   | b   |     |\n  | --- | --- | --- |\n  | 1   | 2   | 3   |\n\nEnd"));
    EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Edit Table"));

    const QString before = editor.text();
    editor.open().reject();
    EXPECT_EQ(editor.text(), before);
}

TEST(EditTable, SaveAfterAReload)
{
    struct Case {
        const char* name;
        const char* reloaded;
        const char* expected;  // the reloaded text when the edit must be dropped
        bool beeps;
    };
    // A table in the same place with other content must not be overwritten, so the edit is
    // dropped. The same table is found again by its content three lines further down, and the edit
    // goes there with the indent kept.
    const Case cases[] = {
        {"another table in its place", "Intro\n\n| x | y |\n|---|---|\n| 9 | 8 |\n\nEnd",
         "Intro\n\n| x | y |\n|---|---|\n| 9 | 8 |\n\nEnd", true},
        {"the same table further down", "Intro\nmore\nlines\n\n  | a | b |\n  |---|---|\n  | 1 | 2 |\n\nEnd",
         "Intro\nmore\nlines\n\n  | A   | b   |\n  | --- | --- |\n  | 1   | 2   |\n\nEnd", false},
        {"the table gone", "Intro\n\nEnd", "Intro\n\nEnd", true},
    };
    for (const Case& c : cases) {
        EditTableCase editor;
        TableEditorDialog& dialog = editor.open();
        typeInto(dialog, QStringLiteral("Header 1"), QStringLiteral("A"));
        // The text changes while the dialog is open, so the position noted at opening no longer
        // holds when the edit is saved.
        editor.controller->replaceAllText(QString::fromUtf8(c.reloaded), false);
        dialog.accept();
        EXPECT_EQ(editor.text(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(editor.beeps, c.beeps ? 1 : 0) << c.name;
        // A dropped edit must be noticed: it beeps once and leaves a message in the status. A
        // saved one does neither.
        EXPECT_EQ(editor.controller->status().message().isEmpty(), !c.beeps) << c.name;
    }
}

}  // namespace
}  // namespace agendo::ui
