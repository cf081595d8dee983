// The editor's document layout: the plain-text layout (lazy, line by line, so a large document
// opens and scrolls without laying out what is off screen) with two things it lacks, a
// line-height multiple and space reserved below single lines.
//
// Every row of a block is `multiple` times its natural height, the extra split above and below
// the text, and a block may carry reserved space below its last row (where pictures shown inline
// go). The rows are placed whenever a block's bounding rectangle is asked for, which the editor
// does before it draws, hit-tests or scrolls to a block; placing depends only on the rows' natural
// heights, so it is the same however often it runs.
//
// Once it knows the viewport the text wraps at, it wraps long blocks itself, the same way but
// without the plain layout's cost on runs with no break opportunity (see long_run_wrap.h).
#pragma once

#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>

namespace agendo::ui {

class MarkdownDocumentLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit MarkdownDocumentLayout(QTextDocument* document);

    double lineHeightMultiple() const { return multiple_; }
    // Values below 1 count as 1. Redraws and re-measures the document.
    void setLineHeightMultiple(double multiple);

    // Space below the block's last row in pixels; 0 when none. Kept with the block, so it moves
    // with the text when lines are inserted above it.
    static qreal reservedSpace(const QTextBlock& block);
    // Sets it and re-lays the block out when it changed. Any layout honours it once it is ours.
    static void setReservedSpace(QTextDocument& document, const QTextBlock& block, qreal space);

    // The widget whose width the view lays the text out at (a plain text view's viewport).
    void setWrapViewport(QWidget* viewport) { viewport_ = viewport; }

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool wrapsItself(const QTextBlock& block) const;
    void wrapLongBlock(const QTextBlock& block);

    double multiple_ = 1.0;
    QPointer<QWidget> viewport_;
    // The plain layout's count as of its last change, which tells an edit inside one block.
    int blockCount_ = 0;
};

}  // namespace agendo::ui
