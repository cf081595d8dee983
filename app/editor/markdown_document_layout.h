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
//
// An edit inside such a block lays out only the rows the view needs (those on screen and the
// caret's) and keeps the block's row count from before as its estimate: shaping the text is most
// of a layout's time, 11 ms for a line of 100,000 characters against 3 for the rows on screen.
// The rest is laid out as soon as anything may look past those rows: a bounding rectangle asked
// while the view shows or holds the caret further down, any other change or re-measurement of
// the document, and the view's moves by rows, scrolls and resizes (completeRows).
#pragma once

#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>
#include <optional>
#include <vector>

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

    // What the view needs of a block: `height` pixels of rows from row `firstRow` on, and the rows
    // holding `positions` (offsets in the block) each with the row after it, for moving down.
    struct RowsNeeded {
        int firstRow = 0;
        qreal height = 0;
        std::vector<int> positions;
    };
    // Asked after an edit inside a long block; nullopt means every row (a hidden view). Without
    // it such a block is always laid out whole.
    void setRowsNeeded(std::function<std::optional<RowsNeeded>(const QTextBlock&)> rowsNeeded)
    {
        rowsNeeded_ = std::move(rowsNeeded);
    }
    // Lays out the rest of a block an edit left laid out in part, if any.
    void completeRows();

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool wrapsItself(const QTextBlock& block) const;
    // Lays the block out, whole or (given what the view needs) only that far; true when whole.
    bool wrapLongBlock(const QTextBlock& block, const std::optional<RowsNeeded>& needed = std::nullopt);
    // Whether the rows laid out so far of a block laid out in part hold all the view needs.
    bool showsPart(const QTextBlock& block) const;

    double multiple_ = 1.0;
    QPointer<QWidget> viewport_;
    // The plain layout's count as of its last change, which tells an edit inside one block.
    int blockCount_ = 0;
    std::function<std::optional<RowsNeeded>(const QTextBlock&)> rowsNeeded_;
    // At the start of the block an edit left laid out in part (its row count an estimate until
    // completed), null when none; a cursor follows the block through edits before it.
    QTextCursor partial_;
};

}  // namespace agendo::ui
