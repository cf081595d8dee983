/*
 * Checks where the Markdown editor puts its rows: line height, reserved space, wrapping,
 * scrolling, the caret and the ruler's labels. The tests build a ShownEditor, change text, size or
 * settings through its controller or view, and read positions back from the block layouts. For
 * long lines a QPlainTextEdit of the same font and size gets the same text and edits, and its rows
 * count as the right answer. Rows are laid out on demand, so a test asks for a block's bounding
 * rectangle before it compares every row.
 */
#include "editor/editor_controller.h"
#include "editor/line_number_ruler.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"
#include "testing/manual_clock.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace agendo::ui {
namespace {

// An editor on screen at 300 by 400 pixels, narrow enough for the long test lines to wrap. The
// clock is declared before the controller, so it is built first and still exists while the
// controller is destroyed.
struct ShownEditor {
    ManualClock clock;
    std::unique_ptr<EditorController> controller;
    explicit ShownEditor(const QString& text) : controller(std::make_unique<EditorController>(text, clock))
    {
        view().resize(300, 400);
        view().show();
    }
    ~ShownEditor() { controller.reset(); }
    MarkdownTextView& view() const { return controller->textView(); }
    QTextBlock block(int line) const { return view().document()->findBlockByNumber(line); }
    // Gives the line's top in the same viewport coordinates as cursorRect, so it shifts as the
    // view scrolls. The difference of two tops is the height of the lines between them.
    qreal top(int line) const { return view().lineTop(block(line)); }
    qreal rowHeight() const { return block(0).layout()->lineAt(0).height(); }
    // Gives a plain text view the editor's font and size and shows it, to compare rows with.
    void twin(QPlainTextEdit& plain) const
    {
        // Rows can break at the same characters only if every glyph is equally wide, so both the
        // widget's font and the document's default font are copied. The size then gives both views
        // the same room to wrap in.
        plain.setFont(view().font());
        plain.document()->setDefaultFont(view().document()->defaultFont());
        plain.resize(view().size());
        plain.show();
    }
};

// Forty words joined by spaces make 359 characters without a line break: one block that takes
// several rows in a 300 pixel view.
QString wrappingParagraph()
{
    return QStringList(40, QStringLiteral("wrapping")).join(u' ');
}

// The space a multiple adds is rounded to whole pixels and split above and below the text, with an
// odd pixel going below. A 17 pixel row at 1.5 gets round(8.5) = 9 extra, so rows are 26 apart and
// the first text row starts floor(4.5) = 4 pixels down.
TEST(MarkdownDocumentLayout, RowsTakeTheLineHeightMultipleWithTheTextCentred)
{
    ShownEditor editor(QStringLiteral("one\n") + wrappingParagraph() + QStringLiteral("\nthree"));
    qreal row = editor.rowHeight();
    // The paragraph's height before the multiple changes. The width stays the same and so do the
    // row breaks, which is why the later height must be this one plus the extra space once for
    // each row.
    qreal plainParagraph = editor.top(2) - editor.top(1);

    editor.controller->setLineHeightMultiple(1.5);
    qreal extra = std::round(row * 0.5);
    EXPECT_DOUBLE_EQ(editor.top(1) - editor.top(0), row + extra);
    QTextLayout* paragraph = editor.block(1).layout();
    ASSERT_GT(paragraph->lineCount(), 2);
    EXPECT_DOUBLE_EQ(paragraph->lineAt(0).y(), std::floor(extra / 2));
    EXPECT_DOUBLE_EQ(paragraph->lineAt(1).y() - paragraph->lineAt(0).y(), row + extra);
    EXPECT_DOUBLE_EQ(editor.top(2) - editor.top(1), plainParagraph + paragraph->lineCount() * extra);

    // Clicks and the caret agree with where the rows are drawn.
    QTextLine third = editor.block(2).layout()->lineAt(0);
    // A row's y counts from the top of its block, so the block's top is added to get a viewport
    // point halfway down the row's text.
    QPointF inThird(6, editor.top(2) + third.y() + third.height() / 2);
    EXPECT_EQ(editor.view().cursorForPosition(inThird.toPoint()).block().blockNumber(), 2);
    QTextCursor caret(editor.block(2));
    // cursorRect is in whole pixels while row positions are fractional, hence the tolerance of one
    // pixel.
    EXPECT_NEAR(editor.view().cursorRect(caret).top(), editor.top(2) + third.y(), 1);

    // Below 1 the rows would overlap.
    editor.controller->setLineHeightMultiple(0.5);
    EXPECT_DOUBLE_EQ(editor.top(1) - editor.top(0), row);
}

TEST(MarkdownDocumentLayout, SpaceReservedBelowALineMovesTheLinesAfterIt)
{
    ShownEditor editor(QStringLiteral("one\ntwo\nthree\n"));
    qreal row = editor.rowHeight();
    std::map<qsizetype, qreal> reserved{{1, 40}, {3, 25}};
    // The callback reads the map by reference, so the test can change the answers later by editing
    // the map alone. A line that isn't in the map yields nullopt, which asks for no space.
    editor.controller->highlighter().spacingAfterLine = [&](qsizetype line) -> std::optional<qreal> {
        auto found = reserved.find(line);
        return found == reserved.end() ? std::nullopt : std::optional<qreal>(found->second);
    };
    editor.controller->rehighlight();
    EXPECT_DOUBLE_EQ(editor.top(2) - editor.top(1), row + 40);
    EXPECT_DOUBLE_EQ(editor.top(1) - editor.top(0), row);
    // The last line holds no character, not even a line break: nothing is reserved below it.
    EXPECT_EQ(MarkdownDocumentLayout::reservedSpace(editor.block(3)), 0);

    // With the map empty every line now answers nullopt. Rehighlighting must clear the 40 pixels
    // set by the earlier pass, not merely skip the line.
    reserved.clear();
    editor.controller->rehighlight();
    EXPECT_DOUBLE_EQ(editor.top(2) - editor.top(1), row);
}

// Long blocks are wrapped by the editor's own code: rows, their width and the document's row count
// must be those of a plain text view of the same size, also after an edit inside such a block.
TEST(MarkdownDocumentLayout, LongBlocksWrapAsAPlainViewWrapsThem)
{
    // A run of 3000 letters has no place to break at a word, so it must be cut wherever a row is
    // full. The long line puts 60 repeats of breakable words between two such runs, which also
    // tests the passage from one kind of wrapping to the other.
    const QString run = QString(3000, u'a');
    const QString text = u"short\n"_qs + run + u" then words that wrap "_qs.repeated(60) + run + u"\n"_qs
                         + wrappingParagraph() + u"\nlast"_qs;
    ShownEditor editor(text);
    QPlainTextEdit plain(text);
    editor.twin(plain);
    // If one view lost width to a scroll bar or margin, the rows would differ for a reason that
    // has nothing to do with the wrapping code.
    ASSERT_EQ(plain.viewport()->width(), editor.view().viewport()->width());

    // Walks both documents block by block and compares every row's start and width. The ASSERT
    // inside leaves only this lambda, so the test itself carries on after a failure here.
    const auto expectSameRows = [&](const char* when) {
        for (QTextBlock ours = editor.block(0), theirs = plain.document()->firstBlock(); ours.isValid();
             ours = ours.next(), theirs = theirs.next()) {
            // Asking for the bounding rectangle makes each layout lay out the block now. Without
            // it a block that was not yet needed could still have no rows to compare.
            plain.document()->documentLayout()->blockBoundingRect(theirs);
            editor.view().documentLayout().blockBoundingRect(ours);
            QTextLayout* mine = ours.layout();
            QTextLayout* reference = theirs.layout();
            // The counts must agree before rows are compared by index, since lineAt needs an index
            // that exists in both layouts.
            ASSERT_EQ(mine->lineCount(), reference->lineCount()) << when << ", line " << ours.blockNumber();
            for (int row = 0; row < mine->lineCount(); ++row) {
                EXPECT_EQ(mine->lineAt(row).textStart(), reference->lineAt(row).textStart()) << when;
                EXPECT_EQ(mine->lineAt(row).width(), reference->lineAt(row).width()) << when;
            }
        }
        // The document's count covers the rows of all blocks, so it can be compared only after the
        // loop has laid out each of them.
        EXPECT_EQ(editor.view().document()->lineCount(), plain.document()->lineCount()) << when;
    };
    expectSameRows("opened");
    // Makes sure the long line really takes many rows; otherwise the comparison above would prove
    // little.
    ASSERT_GT(editor.block(1).layout()->lineCount(), 20);

    // Typing at the end of the long line adds rows: the lines after it move down with them.
    const auto longLineHeight = [&] { return editor.view().documentLayout().blockBoundingRect(editor.block(1)).height(); };
    const qreal heightBefore = longLineHeight();
    const int rowsBefore = editor.block(1).layout()->lineCount();
    QTextCursor end(editor.block(1));
    end.movePosition(QTextCursor::EndOfBlock);
    editor.view().setTextCursor(end);
    // 200 letters are wider than one row of this view, so the edit must add at least one row. The
    // same text goes into the plain view to keep the two comparable.
    const QString typed(200, u'b');
    editor.view().textCursor().insertText(typed);
    QTextCursor plainEnd(plain.document()->findBlockByNumber(1));
    plainEnd.movePosition(QTextCursor::EndOfBlock);
    plainEnd.insertText(typed);
    expectSameRows("typed");
    const int added = editor.block(1).layout()->lineCount() - rowsBefore;
    ASSERT_GT(added, 0);
    // Each added row must make the block taller by exactly one row height, and the next line must
    // start right where the taller block ends.
    EXPECT_DOUBLE_EQ(longLineHeight() - heightBefore, added * editor.rowHeight());
    EXPECT_DOUBLE_EQ(editor.top(2) - editor.top(1), longLineHeight());
}

// Random long lines of runs with and without break opportunities.
QString generatedLongLine(QRandomGenerator& random)
{
    const QStringList pieces = {u"a"_qs, u"word "_qs, u" "_qs, u"\u4E2D"_qs, u"-"_qs, u"W"_qs, u"\u0301"_qs, u"\t"_qs};
    QString text;
    // The size is checked only between pieces, so a line can end well beyond 20,000 characters:
    // one more piece may add up to 3999 repeats of five characters.
    while (text.size() < 20'000) {
        const QString& piece = pieces[random.bounded(pieces.size())];
        // Two times in three the piece is repeated 1 to 3999 times, otherwise it is added once.
        // Long uniform runs therefore meet single characters that allow or forbid a break.
        text += random.bounded(3) ? piece.repeated(random.bounded(1, 4000)) : piece;
    }
    return text;
}

// An edit inside a long line lays out only the rows on screen and the caret's; whatever looks
// further (moving down by rows, jumping to the end, scrolling, a caret placed far down) finds every
// row where a plain text view of the same size has it.
TEST(MarkdownDocumentLayout, AnEditInALongLineLaysOutTheRestOnceAskedFor)
{
    // The fixed seed produces the same lines on every run, so the round number in a failure
    // message names a case that can be repeated.
    QRandomGenerator random(4747);
    for (int round = 0; round < 12; ++round) {
        const QString text = u"short\n"_qs + generatedLongLine(random) + u"\nlast"_qs;
        ShownEditor editor(text);
        QPlainTextEdit plain(text);
        editor.twin(plain);
        QTextBlock line = editor.block(1);
        // As painted: every line on screen laid out.
        for (QTextBlock block = editor.block(0); block.isValid(); block = block.next())
            editor.view().documentLayout().blockBoundingRect(block);

        // The block's length counts its line break, so the largest offset drawn is the place
        // before the last character, and the edit stays inside the long line.
        const int at = line.position() + random.bounded(line.length() - 1);
        const QString typed = random.bounded(2) ? u"x"_qs : u"some typed words "_qs;
        // The caret goes into the first 100 characters, near the top of the view, while the edit
        // can be anywhere in the line. Most of the rows then lie below what the screen and the
        // caret need. The offset counts in the text after the edit, so the plain view sets it
        // after inserting.
        const int caret = line.position() + random.bounded(100);
        editor.controller->apply({{at, 0}, typed, {caret, 0}});
        QTextCursor plainEdit(plain.document());
        plainEdit.setPosition(at);
        plainEdit.insertText(typed);
        plainEdit.setPosition(caret);
        plain.setTextCursor(plainEdit);
        // The reference block is looked up and laid out in full after the edit, so that its row
        // count is the final one.
        QTextBlock reference = plain.document()->findBlockByNumber(1);
        plain.document()->documentLayout()->blockBoundingRect(reference);

        // Compares only the first rows of the two layouts. The caller must not pass more rows than
        // both of them have.
        const auto sameRows = [&](int rows) {
            for (int row = 0; row < rows; ++row) {
                EXPECT_EQ(line.layout()->lineAt(row).textStart(), reference.layout()->lineAt(row).textStart())
                    << "round " << round << ", row " << row;
                EXPECT_EQ(line.layout()->lineAt(row).width(), reference.layout()->lineAt(row).width());
            }
        };
        const int shownRows = line.layout()->lineCount();
        // Fewer rows than the reference proves that the rest of the line was put off. Without this
        // check the test would also pass for a layout that does all the work at once.
        ASSERT_LT(shownRows, reference.layout()->lineCount()) << "round " << round;
        sameRows(shownRows);
        EXPECT_EQ(editor.view().cursorRect(), plain.cursorRect()) << "round " << round;
        // Finding the caret's rectangle and the position under a point on screen must give the
        // plain view's answers from the rows already there; the row count is checked again
        // afterwards.
        const QPoint inside(50, editor.view().viewport()->height() / 2);
        EXPECT_EQ(editor.view().cursorForPosition(inside).position(), plain.cursorForPosition(inside).position());
        EXPECT_EQ(line.layout()->lineCount(), shownRows) << "painting and the caret need no more rows";

        // The twelve rounds go through four ways of looking beyond the laid out rows, three rounds
        // for each.
        switch (round % 4) {
        case 0:
            // Pressing Down three times more than there are laid out rows takes the caret past the
            // last of them, even if it started on the first.
            for (int press = 0; press < shownRows + 3; ++press) {
                QTest::keyClick(&editor.view(), Qt::Key_Down);
                QTest::keyClick(&plain, Qt::Key_Down);
            }
            break;
        case 1:
            QTest::keyClick(&editor.view(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(&plain, Qt::Key_End, Qt::ControlModifier);
            break;
        case 2:
            editor.view().verticalScrollBar()->setValue(editor.view().verticalScrollBar()->maximum());

            plain.verticalScrollBar()->setValue(plain.verticalScrollBar()->maximum());
            break;
        default: {
            // Puts the caret at the middle of the long line in each view, counted from that view's
            // own block.
            QTextCursor far(line);
            far.setPosition(line.position() + line.length() / 2);
            editor.view().setTextCursor(far);
            editor.view().ensureCursorVisible();
            far = QTextCursor(reference);
            far.setPosition(reference.position() + reference.length() / 2);
            plain.setTextCursor(far);
            plain.ensureCursorVisible();
        }
        }
        // Whichever way was taken, the whole line must be laid out now, not just the rows up to
        // the place looked at. The scroll bars can agree only then, as QPlainTextEdit's vertical
        // bar counts rows.
        ASSERT_EQ(line.layout()->lineCount(), reference.layout()->lineCount()) << "round " << round;
        sameRows(reference.layout()->lineCount());
        EXPECT_EQ(editor.view().document()->lineCount(), plain.document()->lineCount());
        EXPECT_EQ(editor.view().textCursor().position(), plain.textCursor().position()) << "round " << round;
        EXPECT_EQ(editor.view().verticalScrollBar()->value(), plain.verticalScrollBar()->value()) << "round " << round;
        EXPECT_EQ(editor.view().verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
        EXPECT_EQ(editor.view().cursorRect(), plain.cursorRect()) << "round " << round;
    }
}

TEST(MarkdownDocumentLayout, ANarrowerViewAtTheEndOfLongLinesShowsTheCaret)
{
    // Long lines wrap to more rows at the new width; the view first asks for the block at its
    // old scroll position, past the rows the new width has measured so far.
    QStringList lines;
    // Every 40th line is one word of 3000 letters, which makes 75 of them among the 3000 lines.
    // The short task lines between them keep one row each or few.
    for (int i = 0; i < 3000; ++i) lines << (i % 40 == 0 ? QString(3000, u'w') : QStringLiteral("- [ ] task %1").arg(i));
    for (const QString& lineBreak : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
        ShownEditor editor(lines.join(lineBreak));
        MarkdownTextView& view = editor.view();
        view.resize(900, 400);
        view.moveCursor(QTextCursor::End);
        view.ensureCursorVisible();
        // Delivers the events still waiting from the first size, so that the second resize starts
        // from a settled view.
        QCoreApplication::processEvents();
        view.resize(450, 400);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect()));
    }
    ShownEditor empty(QString{});
    // An invalid block has nothing to lay out and must give an empty rectangle.
    EXPECT_EQ(empty.view().documentLayout().blockBoundingRect(QTextBlock()), QRectF());
}

// Paragraphs at the end wrap to more rows in a narrower view, which pushes the caret down.
TEST(MarkdownDocumentLayout, ACaretTheReaderSawStaysInSightHoweverTheViewNarrows)
{
    // Each entry brings the view from 900 by 400 to 450 by 400 by a different route, because the
    // resize events that arrive on the way differ.
    const std::function<void(MarkdownTextView&)> narrowings[] = {
        [](MarkdownTextView& view) { view.resize(450, 400); },
        // Hidden while it narrows: it hears of the new size only when shown again, without the old.
        [](MarkdownTextView& view) {
            view.hide();
            view.resize(450, 400);
            view.show();
        },
        // Split takes the view out of its window and puts it into a splitter, where it has no
        // height for a moment.
        [](MarkdownTextView& view) {
            // The parent has to be read before the view is taken out of it. setParent also hides a
            // widget, which is why show follows.
            QWidget* window = view.parentWidget();
            view.setParent(nullptr);
            view.setParent(window);
            view.setGeometry(0, 0, 0, 0);
            view.show();
            view.resize(290, 0);
            view.resize(450, 400);
        },
    };
    // A hundred short lines push the four wrapping paragraphs below the first screenful, so the
    // caret at the end is reached by scrolling and every paragraph above it can push it down.
    const QString text = QStringLiteral("line\n").repeated(100) + QStringList(4, wrappingParagraph()).join(u'\n');
    for (const auto& narrow : narrowings) {
        ShownEditor editor(text);
        MarkdownTextView& view = editor.view();
        QWidget window;
        window.resize(900, 400);
        view.setParent(&window);
        view.setGeometry(0, 0, 900, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view.moveCursor(QTextCursor::End);
        view.ensureCursorVisible();
        // What the reader sees.
        view.viewport()->repaint();
        narrow(view);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect())) << view.cursorRect().y();
    }
}

// At double height fewer lines fit into the view, so a scroll range worked out from plain row
// heights would stop short of the end. The last of the 300 lines must be reachable both by
// scrollToLine and by the scroll bar.
TEST(MarkdownDocumentLayout, ScrollingReachesTheLastLineAtAnyMultiple)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i) lines << QStringLiteral("line %1").arg(i);
    ShownEditor editor(lines.join(u'\n'));
    editor.controller->setLineHeightMultiple(2.0);
    editor.controller->scrollToLine(299, false, true);
    QRect caret = editor.view().cursorRect();
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), editor.view().viewport()->height());

    QScrollBar* bar = editor.view().verticalScrollBar();
    // At the bar's maximum the last line must be visible in full: its bottom no more than a
    // rounding pixel below the viewport, its top not above it.
    bar->setValue(bar->maximum());
    QTextBlock last = editor.block(299);
    EXPECT_LE(editor.view().lineTop(last) + editor.view().documentLayout().blockBoundingRect(last).height(),
              editor.view().viewport()->height() + 1);
    EXPECT_GE(editor.view().lineTop(last), 0);
}

TEST(MarkdownDocumentLayout, AnEmptyTextNeedsNoScrollBars)
{
    ShownEditor editor{QString()};
    EXPECT_FALSE(editor.view().verticalScrollBar()->isVisible());
    EXPECT_FALSE(editor.view().horizontalScrollBar()->isVisible());
}

// Uses the second line's label, whose place depends on the full height of the row above as well as
// on the offset of the text within its own row.
TEST(MarkdownDocumentLayout, RulerLabelsSitOnTheirRowsText)
{
    ShownEditor editor(QStringLiteral("one\ntwo"));
    editor.controller->setLineNumbersVisible(true);
    editor.controller->setLineHeightMultiple(2.0);
    auto labels = editor.view().lineNumberRuler()->visibleLabels();
    ASSERT_EQ(labels.size(), 2u);
    QTextLine row = editor.block(1).layout()->lineAt(0);
    // Label rectangles count from the ruler's top and lineTop from the viewport's, so the
    // difference of the two tops converts one into the other.
    qreal rulerToViewport = editor.view().viewport()->geometry().top() - editor.view().lineNumberRuler()->geometry().top();
    EXPECT_NEAR(labels[1].rect.center().y(), rulerToViewport + editor.top(1) + row.y() + row.height() / 2, 0.5);
}

}  // namespace
}  // namespace agendo::ui
