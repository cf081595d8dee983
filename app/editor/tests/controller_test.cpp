/*
 * Checks the editor controller, its status line and the line number ruler. Edits go in through
 * apply(), and the text, caret, undo names and block scan are read back from the same controller.
 * Delays run on a ManualClock advanced by hand: the cases that pin down a delay stop one
 * millisecond short of it, see the old value, then step onto it and see the new one. Nothing waits
 * for real time, so a status figure that follows an edit or a caret move is read only after the
 * clock has been moved.
 */
#include "editor/editor_controller.h"
#include "editor/line_number_ruler.h"
#include "editor/markdown_text_view.h"
#include "testing/manual_clock.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

using namespace std::chrono_literals;
using scrivlet::Range;

struct Editor {
    // Declared before the controller, which is built with it: members are made in this order and
    // destroyed in reverse, so the clock outlives its user.
    ManualClock clock;
    std::unique_ptr<EditorController> controller;
    explicit Editor(const QString& text) : controller(std::make_unique<EditorController>(text, clock)) {}
    ~Editor() { controller.reset(); }
    QString text() const { return controller->textView().toPlainText(); }
};

TEST(EditorController, EachApplyIsOneNamedUndoStep)
{
    Editor editor(QStringLiteral("word"));
    // An edit is the range to replace as start and length, the new text, and the selection to
    // leave, again start and length: here the four characters from 0 are replaced and {2, 4}
    // selects the word between the asterisks.
    editor.controller->apply({{0, 4}, QStringLiteral("**word**"), {2, 4}}, QStringLiteral("Bold"));
    // "**word**" is 8 long, so this inserts at the end, and the 7 characters added put the caret
    // at 15.
    editor.controller->apply({{8, 0}, QStringLiteral("\n- [ ] "), {15, 0}}, QStringLiteral("Insert Checklist"));
    EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Insert Checklist"));

    editor.controller->textView().undo();
    EXPECT_EQ(editor.text(), QStringLiteral("**word**"));
    EXPECT_EQ(editor.controller->undoActionName(), QStringLiteral("Bold"));
    EXPECT_EQ(editor.controller->redoActionName(), QStringLiteral("Insert Checklist"));

    editor.controller->textView().undo();
    EXPECT_EQ(editor.text(), QStringLiteral("word"));
    EXPECT_EQ(editor.controller->undoActionName(), QString());

    // A new edit after undoing forgets the names of the steps it replaced.
    editor.controller->apply({{0, 0}, QStringLiteral("x"), {1, 0}});
    EXPECT_EQ(editor.controller->undoActionName(), QString());
    EXPECT_EQ(editor.controller->redoActionName(), QString());
}

TEST(EditorController, ApplyClampsTheSelectionAndReadOnlyRefuses)
{
    Editor editor(QStringLiteral("abc"));
    // Deleting "b" leaves two characters; a selection of {10, 5} lies past them and shrinks to a
    // caret at 2.
    editor.controller->apply({{1, 1}, QString(), {10, 5}});
    EXPECT_EQ(editor.controller->textView().textCursor().position(), 2);
    EXPECT_FALSE(editor.controller->textView().textCursor().hasSelection());

    editor.controller->textView().setReadOnly(true);
    // A read-only text view stops only the user's own input, and a cursor can still change its
    // document, so apply() has to refuse by itself.
    editor.controller->apply({{0, 0}, QStringLiteral("z"), {0, 0}});
    EXPECT_EQ(editor.text(), QStringLiteral("ac"));
}

TEST(EditorController, ReplaceAllTextWithoutUndoKeepsTheCaret)
{
    Editor editor(QStringLiteral("one two three"));
    editor.controller->apply({{0, 0}, QStringLiteral("x"), {9, 0}});
    editor.controller->replaceAllText(QStringLiteral("short"), false);
    EXPECT_EQ(editor.text(), QStringLiteral("short"));
    // The caret was at 9 in "xone two three"; the new text has 5 characters, so it stops at their
    // end.
    EXPECT_EQ(editor.controller->textView().textCursor().position(), 5);
    // The step made by the earlier apply() is dropped too, as its positions belong to the old
    // text.
    EXPECT_FALSE(editor.controller->textView().document()->isUndoAvailable());
    EXPECT_EQ(editor.controller->scan(), scrivlet::BlockScanner::scan(QStringLiteral("short")));
}

TEST(EditorController, LettingGoOfASharedDocumentIsNoEdit)
{
    // The view swaps in an empty document of its own as it lets go, and a clean document must
    // not turn edited just because one of its editors closed.
    QTextDocument shared(QStringLiteral("kept as it is"));
    ManualClock clock;
    auto controller = std::make_unique<EditorController>(shared, clock);
    int edits = 0;
    // Connected after construction, so only edits reported while the controller goes away are
    // counted.
    QObject::connect(controller.get(), &EditorController::textEdited, [&edits] { ++edits; });
    controller.reset();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(shared.toPlainText(), QStringLiteral("kept as it is"));
}

TEST(EditorController, LineOperations)
{
    // Braces, because Editor empty(QString()) would declare a function.
    Editor empty{QString()};
    EXPECT_EQ(empty.controller->lineRange(0), (Range{0, 0}));
    EXPECT_EQ(empty.controller->lineRange(3), (Range{0, 0}));

    // The text view keeps no carriage returns: the scan must describe the text it holds.
    Editor editor(QStringLiteral("ab\ncd\r\nef"));
    EXPECT_EQ(editor.controller->scan(), scrivlet::BlockScanner::scan(editor.text()));
    EXPECT_EQ(editor.controller->lineRange(0), (Range{0, 3}));
    EXPECT_EQ(editor.controller->lineRange(2), (Range{6, 2}));
    // The two numbers are the first and the last line, both included, and the break after the last
    // is left out: "ab\ncd" is 5 characters.
    EXPECT_EQ(editor.controller->lineRangeChars({0, 1}), (Range{0, 5}));
    EXPECT_EQ(editor.controller->lineRangeChars({2, 2}), (Range{6, 2}));
    auto around = editor.controller->linesAround(0, 1);
    EXPECT_EQ(around.lines, (QStringList{QStringLiteral("ab"), QStringLiteral("cd")}));
    EXPECT_EQ(around.offset, 0);
    EXPECT_EQ(editor.controller->linesAround(2, 1).offset, 1);

    Editor code(QStringLiteral("a `b` c `d"));
    EXPECT_FALSE(code.controller->isInInlineCode(0));
    EXPECT_TRUE(code.controller->isInInlineCode(3));
    EXPECT_FALSE(code.controller->isInInlineCode(6));
    // The backtick at 8 has no partner, and the code then runs on to the end of the text at 10.
    EXPECT_TRUE(code.controller->isInInlineCode(10));
}

TEST(EditorStatus, NewerMessageAloneDecidesWhenTheBarClears)
{
    ManualClock clock;
    EditorStatus status(clock);
    status.show(QStringLiteral("first"), 3);
    clock.advance(1s);
    status.show(QStringLiteral("second"), 3);
    EXPECT_EQ(status.message(), QStringLiteral("second"));
    // At 3 s the first message's time is up, but the second, shown at 1 s, lasts until 4 s.
    clock.advance(2s);
    EXPECT_TRUE(status.hasMessage());
    clock.advance(1s);
    EXPECT_FALSE(status.hasMessage());
}

TEST(EditorStatus, AnOlderBackgroundCountNeverOverwritesANewerOne)
{
    ManualClock clock;
    EditorStatus status(clock);
    auto older = status.beginStatsComputation();
    auto newer = status.beginStatsComputation();
    // The token says which computation a result belongs to, so results may arrive in any order and
    // the one begun last wins.
    status.publishStats(newer, {5, 20, 1});
    status.publishStats(older, {9, 40, 1});
    EXPECT_EQ(status.words(), 5);
}

TEST(EditorStatus, CaretAndFiguresFollowAfterTheirDelays)
{
    Editor editor(QStringLiteral("one two\nthree 𝒳four"));
    EditorStatus& status = editor.controller->status();
    EXPECT_EQ(status.line(), 1);
    EXPECT_EQ(status.column(), 1);
    EXPECT_EQ(status.words(), 4);

    QTextCursor cursor(editor.controller->textView().document());
    cursor.setPosition(8 + 8);  // after "three " and the two units of 𝒳
    editor.controller->textView().setTextCursor(cursor);
    editor.clock.advance(29ms);
    EXPECT_EQ(status.line(), 1);
    editor.clock.advance(1ms);
    EXPECT_EQ(status.line(), 2);
    // Columns count UTF-16 units from 1: six for "three " and two for 𝒳 make 8, so the caret is in
    // column 9.
    EXPECT_EQ(status.column(), 9);

    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    editor.controller->textView().setTextCursor(cursor);
    editor.clock.advance(30ms);
    EXPECT_TRUE(status.isSelection());
    EXPECT_EQ(status.words(), 1);

    cursor.setPosition(0);
    editor.controller->textView().setTextCursor(cursor);
    editor.clock.advance(30ms);
    EXPECT_FALSE(status.isSelection());

    // Typing coalesces: the figures wait for a pause of 120 ms.
    qsizetype end = editor.text().size();
    editor.controller->apply({{end, 0}, QStringLiteral(" five"), {0, 0}});
    editor.clock.advance(119ms);
    EXPECT_EQ(status.words(), 4);
    editor.clock.advance(1ms);
    EXPECT_EQ(status.words(), 5);
}

TEST(EditorStatus, LargeTextsWaitLonger)
{
    // Many lines: one line this long without a blank wraps slowly in an unshown view.
    Editor editor(QStringList(2'500, QString(99, u'a')).join(u'\n'));
    // 2,500 lines of 99 letters and 2,499 breaks make 249,999 characters; at this size the figures
    // wait 400 ms and not 120.
    ASSERT_GT(editor.text().size(), 200'000);
    editor.controller->apply({{0, 0}, QStringLiteral("b "), {0, 0}});
    editor.clock.advance(399ms);
    EXPECT_EQ(editor.controller->status().words(), 2'500);
    editor.clock.advance(1ms);
    EXPECT_EQ(editor.controller->status().words(), 2'501);
}

TEST(LineNumberRuler, NumbersAWrappedParagraphOnce)
{
    QString paragraph = QStringList(40, QStringLiteral("wrapping")).join(u' ');
    Editor editor(paragraph + QStringLiteral("\nsecond\nthird"));
    MarkdownTextView& view = editor.controller->textView();
    view.resize(300, 400);
    view.show();
    editor.controller->setLineNumbersVisible(true);
    // The label checks mean something only if the paragraph really wraps, which the 300 pixel
    // width brings about.
    ASSERT_GT(view.document()->firstBlock().layout()->lineCount(), 2);

    auto labels = view.lineNumberRuler()->visibleLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].number, 1);
    EXPECT_EQ(labels[1].number, 2);
    qreal rowHeight = view.document()->firstBlock().layout()->lineAt(0).height();
    EXPECT_GT(labels[1].rect.top() - labels[0].rect.top(), 2 * rowHeight);

    editor.controller->setLineNumbersVisible(false);
    LineNumberRuler* ruler = view.lineNumberRuler();
    EXPECT_FALSE(ruler->isVisible());
    editor.controller->setLineNumbersVisible(true);
    // Hiding keeps the ruler and showing it again uses the same object, so a pointer to it holds
    // across both.
    EXPECT_EQ(view.lineNumberRuler(), ruler);
    EXPECT_TRUE(ruler->isVisible());
}

TEST(LineNumberRuler, LabelFontIsThreePointsSmallerButAtLeastNine)
{
    Editor editor(QStringLiteral("a"));
    editor.controller->setLineNumbersVisible(true);
    QFont font = editor.controller->highlighter().baseFont();
    font.setPointSizeF(13);
    editor.controller->setBaseFont(font);
    EXPECT_EQ(editor.controller->textView().lineNumberRuler()->labelFont().pointSizeF(), 10);
    font.setPointSizeF(10);
    editor.controller->setBaseFont(font);
    // 10 - 3 would be 7, so the lower limit of 9 applies.
    EXPECT_EQ(editor.controller->textView().lineNumberRuler()->labelFont().pointSizeF(), 9);
}

}  // namespace
}  // namespace agendo::ui
