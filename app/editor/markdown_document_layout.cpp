#include "editor/markdown_document_layout.h"

#include "editor/long_run_wrap.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace agendo::ui {

namespace {

struct ReservedSpace : QTextBlockUserData {
    qreal space = 0;
};

// Follows a block's rows in order and tells from which row on they hold all the view needs: the
// rows filling its height (at their natural heights, which a line-height multiple only enlarges)
// and one row past the last needed position.
class NeedTracker {
public:
    explicit NeedTracker(const MarkdownDocumentLayout::RowsNeeded& needed)
        : needed_(needed),
          lastPosition_(needed.positions.empty() ? -1 : *std::max_element(needed.positions.begin(), needed.positions.end()))
    {
    }

    bool enoughWith(const QTextLine& line)
    {
        const bool filled = shown_ >= needed_.height;
        if (line.lineNumber() >= needed_.firstRow) shown_ += line.height();
        return filled && line.lineNumber() > needed_.firstRow && lastPosition_ < line.textStart();
    }

private:
    const MarkdownDocumentLayout::RowsNeeded& needed_;
    int lastPosition_;
    qreal shown_ = 0;
};

}  // namespace

MarkdownDocumentLayout::MarkdownDocumentLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

void MarkdownDocumentLayout::setLineHeightMultiple(double multiple)
{
    multiple = std::max(multiple, 1.0);
    if (multiple == multiple_) return;
    multiple_ = multiple;
    completeRows();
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
    if (auto* layout = qobject_cast<MarkdownDocumentLayout*>(document.documentLayout())) {
        layout->completeRows();
        emit layout->documentSizeChanged(layout->documentSize());
    }
}

bool MarkdownDocumentLayout::wrapsItself(const QTextBlock& block) const
{
    if (!viewport_ || block.length() <= longRunLength) return false;
    if (document()->defaultTextOption().wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) return false;
    // The plain layout wraps at the width the view last gave it, which is the viewport's once the
    // view has taken in its size (the frame is as wide as that width or the widest row).
    const qreal width = frameBoundingRect(document()->rootFrame()).width();
    return width > 0 && width == viewport_->width();
}

// The plain layout's own steps for a block, with the rows broken by wrapLongRuns.
bool MarkdownDocumentLayout::wrapLongBlock(const QTextBlock& block, const std::optional<RowsNeeded>& needed)
{
    QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout* layout = block.layout();
    // Without the cache the layout drops its shaped text once laid out, and every caret rectangle
    // and painted row afterwards shaped its stretch again and broke the whole line into characters
    // anew: 0.5 ms a time on a line of 100,000 characters, several times per keystroke. Kept, the
    // shaped text costs some tens of bytes per character of the long lines laid out.
    layout->setCacheEnabled(true);
    const QTextOption option = doc->defaultTextOption();
    layout->setTextOption(option);
    int extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    std::optional<NeedTracker> tracker;
    if (needed) tracker.emplace(*needed);
    // A part must leave rows to the count the document keeps for the block meanwhile.
    const int estimate = block.lineCount();
    qreal y = 0;
    const bool whole = wrapLongRuns(*layout, block.text(), viewport_->width() - 2 * margin - extraMargin, [&](QTextLine& line) {
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(margin, y));
        y += line.height() + (line.leading() < 0 ? std::ceil(line.leading()) : 0);
        return !tracker || !tracker->enoughWith(line) || line.lineNumber() + 1 >= estimate;
    });
    if (!whole) {
        partial_ = QTextCursor(block);
        partial_.setKeepPositionOnInsert(true);
        return false;
    }
    if (!partial_.isNull() && partial_.position() == block.position()) partial_ = QTextCursor();
    const int rowsBefore = doc->lineCount();
    QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    if (doc->lineCount() != rowsBefore) emit documentSizeChanged(documentSize());
    return true;
}

void MarkdownDocumentLayout::completeRows()
{
    if (partial_.isNull()) return;
    const QTextBlock block = document()->findBlock(partial_.position());
    partial_ = QTextCursor();
    if (block.isValid() && block.layout()->lineCount() > 0 && wrapsItself(block)) wrapLongBlock(block);
}

bool MarkdownDocumentLayout::showsPart(const QTextBlock& block) const
{
    std::optional<RowsNeeded> needed = rowsNeeded_ ? rowsNeeded_(block) : std::nullopt;
    if (!needed) return false;
    NeedTracker tracker(*needed);
    QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i)
        if (tracker.enoughWith(layout->lineAt(i))) return true;
    return false;
}

void MarkdownDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const QTextBlock block = doc->findBlock(from);
    const bool inOneBlock = doc->blockCount() == blockCount_
                            && block == doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    // Anything but another edit of the block laid out in part may re-measure the whole document.
    if (!inOneBlock || partial_.isNull() || partial_.position() != block.position()) completeRows();
    if (!inOneBlock || !block.isValid() || !wrapsItself(block)) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        blockCount_ = doc->blockCount();
        return;
    }
    // What the plain layout does after an edit inside one block: lay it out again at once and
    // repaint the block alone unless the rows below it moved.
    const int rowsBefore = block.lineCount();
    // The input method's pending text shifts the rows against the view's positions.
    std::optional<RowsNeeded> needed;
    if (rowsNeeded_ && block.layout()->preeditAreaText().isEmpty()) needed = rowsNeeded_(block);
    wrapLongBlock(block, needed);
    if (block.lineCount() == rowsBefore) {
        emit updateBlock(block);
        return;
    }
    emit documentSizeChanged(documentSize());
    emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}

QRectF MarkdownDocumentLayout::blockBoundingRect(const QTextBlock& block) const
{
    // The plain view asks for the block at a scroll position past the rows when a new width has
    // just made fewer of them; an invalid block has no layout to place.
    if (!block.isValid()) return QPlainTextDocumentLayout::blockBoundingRect(block);
    auto* self = const_cast<MarkdownDocumentLayout*>(this);
    if (block.layout()->lineCount() == 0) {
        // Laying a block out may re-measure the document, which then finds every row in place.
        self->completeRows();
        // Left to the plain layout, a block without rows gets them the slow way.
        if (wrapsItself(block)) self->wrapLongBlock(block);
    } else if (!partial_.isNull() && partial_.position() == block.position() && !showsPart(block)) {
        self->completeRows();
    }
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isVisible()) return rect;
    QTextLayout* layout = block.layout();
    qreal y = 0;
    qreal advance = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        // The plain layout's own row advance, negative leading included.
        qreal natural = line.height() + (line.leading() < 0 ? std::ceil(line.leading()) : 0);
        qreal extra = std::round(natural * (multiple_ - 1));
        line.setPosition(QPointF(line.position().x(), y + std::floor(extra / 2)));
        advance = natural + extra;
        y += advance;
    }
    // The rows of a block laid out in part are counted at the last one's height until laid out.
    y += std::max(block.lineCount() - layout->lineCount(), 0) * advance;
    y += reservedSpace(block);
    if (!block.next().isValid()) y += document()->documentMargin();
    rect.setHeight(y);
    return rect;
}

}  // namespace agendo::ui
