#include "editor/markdown_document_layout.h"

#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace agendo::ui {

namespace {

struct ReservedSpace : QTextBlockUserData {
    qreal space = 0;
};

}  // namespace

MarkdownDocumentLayout::MarkdownDocumentLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

void MarkdownDocumentLayout::setLineHeightMultiple(double multiple)
{
    multiple = std::max(multiple, 1.0);
    if (multiple == multiple_) return;
    multiple_ = multiple;
    // Rows are placed anew on the next measurement; the views only need to hear of it.
    emit documentSizeChanged(documentSize());
    emit update();
}

qreal MarkdownDocumentLayout::reservedSpace(const QTextBlock& block)
{
    auto* data = static_cast<ReservedSpace*>(block.userData());
    return data ? data->space : 0;
}

void MarkdownDocumentLayout::setReservedSpace(QTextDocument& document, const QTextBlock& block, qreal space)
{
    if (reservedSpace(block) == space) return;
    QTextBlock target = block;
    auto* data = static_cast<ReservedSpace*>(target.userData());
    if (!data) {
        data = new ReservedSpace;
        target.setUserData(data);
    }
    data->space = space;
    document.markContentsDirty(block.position(), block.length());
    // The document's size counts rows, which did not change: the views re-measure on this.
    if (auto* layout = qobject_cast<MarkdownDocumentLayout*>(document.documentLayout()))
        emit layout->documentSizeChanged(layout->documentSize());
}

QRectF MarkdownDocumentLayout::blockBoundingRect(const QTextBlock& block) const
{
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isVisible()) return rect;
    QTextLayout* layout = block.layout();
    qreal y = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        // The plain layout's own row advance, negative leading included.
        qreal natural = line.height() + (line.leading() < 0 ? std::ceil(line.leading()) : 0);
        qreal extra = std::round(natural * (multiple_ - 1));
        line.setPosition(QPointF(line.position().x(), y + std::floor(extra / 2)));
        y += natural + extra;
    }
    y += reservedSpace(block);
    if (!block.next().isValid()) y += document()->documentMargin();
    rect.setHeight(y);
    return rect;
}

}  // namespace agendo::ui
