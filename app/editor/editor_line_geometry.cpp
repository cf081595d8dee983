// Where lines lie on screen, for what is drawn between them.
#include "editor/editor_controller.h"
#include "editor/inline_display.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"

#include <QTextBlock>
#include <QTextDocument>

namespace agendo::ui {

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
    qreal bottom = textView_->lineRect(block).bottom() - MarkdownDocumentLayout::reservedSpace(block);
    // The last line's rectangle also holds the document's bottom margin.
    if (!block.next().isValid()) bottom -= textView_->document()->documentMargin();
    return bottom;
}

InlineDisplay& EditorController::inlineDisplay()
{
    if (!inlineDisplay_) inlineDisplay_ = std::make_unique<InlineDisplay>(*this);
    return *inlineDisplay_;
}

}  // namespace agendo::ui
