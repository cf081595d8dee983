// Lines and characters: their ranges in the text, where they lie on screen, and scrolling to them.
#include "editor/editor_controller.h"
#include "editor/inline_display.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace agendo::ui {

using scrivlet::LineSpan;
using scrivlet::Range;

// Translates between line numbers, character positions and screen positions. The line table in
// scan_ says where each line starts in the text, while the view's text blocks, one per line, say
// where it lies on screen. Line numbers index both, so lookups first check the number against the
// table, and the screen lookups then check the block as well. Ranges are a start and a length in
// characters.
Range EditorController::lineRange(qsizetype line) const
{
    qsizetype count = qsizetype(scan_.lineStarts.size());
    // An unknown line gives an empty range at the end of the text, so callers get a valid
    // position.
    if (line < 0 || line >= count) return {textLength(), 0};
    qsizetype start = scan_.lineStarts[line];
    // The range runs up to the next line's start, so it includes the line feed.
    qsizetype end = line + 1 < count ? scan_.lineStarts[line + 1] : textLength();
    return {start, end - start};
}

Range EditorController::lineRangeChars(LineSpan lines) const
{
    qsizetype count = qsizetype(scan_.lineStarts.size());
    qsizetype start = scan_.lineStarts[lines.first];
    qsizetype end = lines.last + 1 < count ? scan_.lineStarts[lines.last + 1] : textLength();
    // Lines other than the last end in a line feed, which is left out.
    if (end > start && lines.last + 1 < count) --end;
    return {start, end - start};
}

EditorController::LinesAround EditorController::linesAround(qsizetype line, qsizetype radius) const
{
    qsizetype first = std::max<qsizetype>(line - radius, 0);
    qsizetype last = std::min<qsizetype>(line + radius, qsizetype(scan_.lineStarts.size()) - 1);
    LinesAround around;
    // Happens with an empty table, where last is -1, or with a line further outside the text than
    // the radius.
    if (last < first) return around;
    // Adding the offset to an index in the list gives back the line number.
    around.offset = first;
    for (QTextBlock block = textView_->document()->findBlockByNumber(int(first));
         block.isValid() && block.blockNumber() <= last; block = block.next())
        around.lines.append(block.text());
    return around;
}

void EditorController::scrollToLine(qsizetype line, bool alignTop, bool select)
{
    if (scan_.lineStarts.empty()) return;
    line = std::clamp<qsizetype>(line, 0, qsizetype(scan_.lineStarts.size()) - 1);
    QTextBlock block = textView_->document()->findBlockByNumber(int(line));
    // The caret has to move before the scrolling below, because ensureCursorVisible follows the
    // caret.
    if (select) {
        QTextCursor cursor(block);
        textView_->setTextCursor(cursor);
    }
    // The plain-text layout scrolls by rows: the scroll value is the row at the top.
    if (alignTop)
        textView_->verticalScrollBar()->setValue(block.firstLineNumber());
    else
        textView_->ensureCursorVisible();
    highlightVisible();
}

std::optional<qsizetype> EditorController::characterIndexAtVisibleY(qreal y) const
{
    // The point lies just inside the left edge, so the hit falls near the start of the row.
    QTextCursor cursor = textView_->cursorForPosition(QPoint(4, int(std::max<qreal>(y, 1))));
    if (cursor.isNull()) return std::nullopt;
    return std::min<qsizetype>(cursor.position(), textLength());
}

QRect EditorController::rectForCharacterAt(qsizetype index) const
{
    // Any character: its row may not be laid out yet.
    textView_->documentLayout().completeRows();
    QTextCursor cursor(textView_->document());
    // Clamped because QTextCursor refuses a position outside the document; the end of the text
    // itself is allowed.
    cursor.setPosition(int(std::clamp<qsizetype>(index, 0, textLength())));
    return textView_->cursorRect(cursor);
}

// Counts the backticks between the line's start and the index; an odd count means one is still
// open. In "a `b` c" index 3 has one before it and is inside, index 5 has two and is outside.
bool EditorController::isInInlineCode(qsizetype index) const
{
    if (scan_.lineStarts.empty()) return false;
    qsizetype line = scan_.line(index);
    qsizetype start = scan_.lineStarts[line];
    if (start >= index) return false;
    QString text = lineText(line).left(index - start);
    return text.count(u'`') % 2 == 1;
}

std::optional<LineSpan> EditorController::visibleLineRange() const
{
    qsizetype count = qsizetype(scan_.lineStarts.size());
    if (count == 0) return std::nullopt;
    // A hidden view has no usable geometry, so the first 81 lines at most stand in for it.
    if (!textView_->isVisible()) return LineSpan{0, std::min<qsizetype>(count - 1, 80)};
    QTextBlock top = textView_->firstVisibleLine();
    QTextBlock bottom = top;
    qreal height = textView_->viewport()->height();
    for (QTextBlock block = top; block.isValid() && textView_->lineTop(block) <= height; block = block.next())
        bottom = block;
    qsizetype first = top.blockNumber();
    qsizetype last = std::max(first, qsizetype(bottom.blockNumber()));
    return LineSpan{std::max<qsizetype>(first - 20, 0), std::min<qsizetype>(last + 40, count - 1)};
}

std::optional<qreal> EditorController::textTop(qsizetype line) const
{
    if (line < 0 || line >= qsizetype(scan_.lineStarts.size())) return std::nullopt;
    const QTextBlock block = textView_->document()->findBlockByNumber(int(line));
    if (!block.isValid()) return std::nullopt;
    return textView_->lineRect(block).top();
}

std::optional<qreal> EditorController::textBottom(qsizetype line) const
{
    if (line < 0 || line >= qsizetype(scan_.lineStarts.size())) return std::nullopt;
    const QTextBlock block = textView_->document()->findBlockByNumber(int(line));
    if (!block.isValid()) return std::nullopt;
    // The space reserved in the layout counts as part of the line's rectangle but not of its text.
    qreal bottom = textView_->lineRect(block).bottom() - MarkdownDocumentLayout::reservedSpace(block);
    // The last line's rectangle also holds the document's bottom margin.
    if (!block.next().isValid()) bottom -= textView_->document()->documentMargin();
    return bottom;
}

InlineDisplay& EditorController::inlineDisplay()
{
    // Created on first use and owned by the controller, so merely asking for it brings it into
    // being.
    if (!inlineDisplay_) inlineDisplay_ = std::make_unique<InlineDisplay>(*this);
    return *inlineDisplay_;
}

}  // namespace agendo::ui
