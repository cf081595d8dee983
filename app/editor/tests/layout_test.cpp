#include "editor/editor_controller.h"
#include "editor/line_number_ruler.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"
#include "testing/manual_clock.h"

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
