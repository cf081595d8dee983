#include "editor/editor_controller.h"
#include "editor/line_number_ruler.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"
#include "testing/manual_clock.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cmath>

namespace agendo::ui {
namespace {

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
    qreal top(int line) const { return view().lineTop(block(line)); }
    qreal rowHeight() const { return block(0).layout()->lineAt(0).height(); }
};

QString wrappingParagraph()
{
    return QStringList(40, QStringLiteral("wrapping")).join(u' ');
}

TEST(MarkdownDocumentLayout, RowsTakeTheLineHeightMultipleWithTheTextCentred)
{
    ShownEditor editor(QStringLiteral("one\n") + wrappingParagraph() + QStringLiteral("\nthree"));
    qreal row = editor.rowHeight();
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
    QPointF inThird(6, editor.top(2) + third.y() + third.height() / 2);
    EXPECT_EQ(editor.view().cursorForPosition(inThird.toPoint()).block().blockNumber(), 2);
    QTextCursor caret(editor.block(2));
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
    editor.controller->highlighter().spacingAfterLine = [&](qsizetype line) -> std::optional<qreal> {
        auto found = reserved.find(line);
        return found == reserved.end() ? std::nullopt : std::optional<qreal>(found->second);
    };
    editor.controller->rehighlight();
    EXPECT_DOUBLE_EQ(editor.top(2) - editor.top(1), row + 40);
    EXPECT_DOUBLE_EQ(editor.top(1) - editor.top(0), row);
    // The last line holds no character, not even a line break: nothing is reserved below it.
    EXPECT_EQ(MarkdownDocumentLayout::reservedSpace(editor.block(3)), 0);

    reserved.clear();
    editor.controller->rehighlight();
    EXPECT_DOUBLE_EQ(editor.top(2) - editor.top(1), row);
}

// Long blocks are wrapped by the editor's own code: rows, their width and the document's row count
// must be those of a plain text view of the same size, also after an edit inside such a block.
TEST(MarkdownDocumentLayout, LongBlocksWrapAsAPlainViewWrapsThem)
{
    const QString run = QString(3000, u'a');
    const QString text = u"short\n"_qs + run + u" then words that wrap "_qs.repeated(60) + run + u"\n"_qs
                         + wrappingParagraph() + u"\nlast"_qs;
    ShownEditor editor(text);
    QPlainTextEdit plain(text);
    plain.setFont(editor.view().font());
    plain.document()->setDefaultFont(editor.view().document()->defaultFont());
    plain.resize(editor.view().size());
    plain.show();
    ASSERT_EQ(plain.viewport()->width(), editor.view().viewport()->width());

    const auto expectSameRows = [&](const char* when) {
        for (QTextBlock ours = editor.block(0), theirs = plain.document()->firstBlock(); ours.isValid();
             ours = ours.next(), theirs = theirs.next()) {
            plain.document()->documentLayout()->blockBoundingRect(theirs);
            editor.view().documentLayout().blockBoundingRect(ours);
            QTextLayout* mine = ours.layout();
            QTextLayout* reference = theirs.layout();
            ASSERT_EQ(mine->lineCount(), reference->lineCount()) << when << ", line " << ours.blockNumber();
            for (int row = 0; row < mine->lineCount(); ++row) {
                EXPECT_EQ(mine->lineAt(row).textStart(), reference->lineAt(row).textStart()) << when;
                EXPECT_EQ(mine->lineAt(row).width(), reference->lineAt(row).width()) << when;
            }
        }
        EXPECT_EQ(editor.view().document()->lineCount(), plain.document()->lineCount()) << when;
    };
    expectSameRows("opened");
    ASSERT_GT(editor.block(1).layout()->lineCount(), 20);

    // Typing at the end of the long line adds rows: the lines after it move down with them.
    const qreal paragraphBefore = editor.top(2);
    const int rowsBefore = editor.block(1).layout()->lineCount();
    QTextCursor end(editor.block(1));
    end.movePosition(QTextCursor::EndOfBlock);
    const QString typed(200, u'b');
    end.insertText(typed);
    QTextCursor plainEnd(plain.document()->findBlockByNumber(1));
    plainEnd.movePosition(QTextCursor::EndOfBlock);
    plainEnd.insertText(typed);
    expectSameRows("typed");
    const int added = editor.block(1).layout()->lineCount() - rowsBefore;
    ASSERT_GT(added, 0);
    EXPECT_DOUBLE_EQ(editor.top(2) - paragraphBefore, added * editor.rowHeight());
}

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

TEST(MarkdownDocumentLayout, RulerLabelsSitOnTheirRowsText)
{
    ShownEditor editor(QStringLiteral("one\ntwo"));
    editor.controller->setLineNumbersVisible(true);
    editor.controller->setLineHeightMultiple(2.0);
    auto labels = editor.view().lineNumberRuler()->visibleLabels();
    ASSERT_EQ(labels.size(), 2u);
    QTextLine row = editor.block(1).layout()->lineAt(0);
    qreal rulerToViewport = editor.view().viewport()->geometry().top() - editor.view().lineNumberRuler()->geometry().top();
    EXPECT_NEAR(labels[1].rect.center().y(), rulerToViewport + editor.top(1) + row.y() + row.height() / 2, 0.5);
}

}  // namespace
}  // namespace agendo::ui
