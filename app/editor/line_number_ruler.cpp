/*
 * Draws line numbers beside the editor's text by walking its blocks from the first visible one to
 * the viewport's bottom. The controller's scan gives each block's line, the view its vertical
 * place. Measuring and painting share one font, so the label boxes fit their digits.
 */
#include "editor/line_number_ruler.h"

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace agendo::ui {

LineNumberRuler::LineNumberRuler(EditorController& controller, MarkdownTextView& view)
    : QWidget(&view), controller_(controller), view_(view)
{
}

QFont LineNumberRuler::labelFont() const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Three points below the text, but at least 9: a base of 13 gives 10, a base of 11 gives 9.
    font.setPointSizeF(std::max(controller_.highlighter().baseFont().pointSizeF() - 3, 9.0));
    return font;
}

std::vector<LineNumberRuler::Label> LineNumberRuler::visibleLabels() const
{
    std::vector<Label> labels;
    const scrivlet::BlockScanner& scan = controller_.scan();
    if (scan.lineStarts.empty()) return labels;
    QFontMetricsF metrics(labelFont());
    qreal bottom = view_.viewport()->height();
    // Block tops are in viewport coordinates; this shift turns them into the ruler's own.
    qreal offset = view_.viewport()->geometry().top() - geometry().top();
    qsizetype lastNumbered = -1;
    for (QTextBlock block = view_.firstVisibleLine(); block.isValid(); block = block.next()) {
        qreal top = view_.lineTop(block);
        if (top > bottom) break;
        qsizetype line = scan.line(block.position());
        // Blocks that fall on the same scanned line share one number, placed at the first of them.
        if (line == lastNumbered) continue;
        lastNumbered = line;
        QString text = QString::number(line + 1);
        // Centred on the first row's text, which sits inside the row's extra line height.
        QTextLayout* layout = block.layout();
        bool laidOut = layout && layout->lineCount() > 0;
        qreal lineTop = laidOut ? layout->lineAt(0).y() : 0;
        qreal lineHeight = laidOut ? layout->lineAt(0).height() : metrics.height();
        qreal width = metrics.horizontalAdvance(text);
        // With offset 0, top 100, a row at 6 of height 20 and digits 14 high, y is 100 + 6 + 10 -
        // 7 = 109.
        qreal y = offset + top + lineTop + lineHeight / 2 - metrics.height() / 2;
        // Right-aligned with 8 pixels to spare: a label 16 wide starts at 44 - 16 - 8 = 20.
        labels.push_back({line + 1, QRectF(thickness - width - 8, y, width, metrics.height())});
    }
    return labels;
}

void LineNumberRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setFont(labelFont());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    for (const Label& label : visibleLabels())
        painter.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter, QString::number(label.number));
}

}  // namespace agendo::ui
