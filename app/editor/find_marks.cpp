/*
 * Colours search matches in the editor through extra selections, which leave the document and its
 * undo history alone. setMatches stores the ranges with the revision they were found in, and
 * markVisible rebuilds the marks from that state after a new search, a scroll or a reveal. The
 * ranges must be in ascending order, because the first one in view is found by binary search.
 */
#include "editor/find_marks.h"

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"

#include <QTextEdit>

#include <algorithm>

namespace agendo::ui {

using scrivlet::Range;

FindMarks::FindMarks(EditorController& editor) : editor_(editor) {}

void FindMarks::setMatches(std::vector<Range> matches, qsizetype current, quint64 revision)
{
    matches_ = std::move(matches);
    index_ = current;
    revision_ = revision;
    // Connected with the first set of matches and only once, since the stored connection tests
    // true afterwards.
    if (!scroll_)
        scroll_ = connect(&editor_.textView(), &MarkdownTextView::scrolled, this, [this] { markVisible(); });
    markVisible();
}

void FindMarks::markVisible()
{
    MarkdownTextView& view = editor_.textView();
    QList<QTextEdit::ExtraSelection> marks;
    std::optional<scrivlet::LineSpan> visible = editor_.visibleLineRange();
    // Marks of an older text would land on the wrong characters: they wait for the next search.
    if (visible && !matches_.empty() && revision_ == editor_.textRevision()) {
        qsizetype from = editor_.lineRange(visible->first).location;
        qsizetype to = editor_.lineRange(visible->last).end();
        if (view.isVisible()) {
            // A line of 100,000 characters may hold as many matches: only its rows on screen count.
            QRect area = view.viewport()->rect();
            QTextCursor top = view.cursorForPosition(area.topLeft());
            top.movePosition(QTextCursor::StartOfLine);
            QTextCursor bottom = view.cursorForPosition(area.bottomRight());
            bottom.movePosition(QTextCursor::EndOfLine);
            from = std::max(from, qsizetype(top.position()));
            // The bound is exclusive, so one is added: with the last row ending at 500, a match
            // that starts at 500 still counts.
            to = std::min(to, qsizetype(bottom.position()) + 1);
        }
        // Tens of thousands of matches: only those on screen become selections.
        auto first = std::lower_bound(matches_.begin(), matches_.end(), from,
                                      [](const Range& match, qsizetype at) { return match.end() <= at; });
        QColor found = view.palette().color(QPalette::Highlight);
        found.setAlpha(60);
        QColor current(255, 200, 0);
        // The first match is the first one that ends after `from`, so one reaching into the view
        // from above is marked as well. With `from` at 100, a match from 95 to 100 is skipped and
        // one from 98 to 103 is kept.
        for (auto match = first; match != matches_.end() && match->location < to; ++match) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(view.document());
            mark.cursor.setPosition(int(match->location));
            mark.cursor.setPosition(int(match->end()), QTextCursor::KeepAnchor);
            // The index counts through all matches, not only those in view.
            bool isCurrent = match - matches_.begin() == index_;
            mark.format.setBackground(isCurrent ? current : found);
            marks.append(mark);
        }
    }
    // An empty list is passed on too, which is what clears marks that are out of date.
    view.setExtraSelections(marks);
}

void FindMarks::reveal(Range range)
{
    MarkdownTextView& view = editor_.textView();
    const qsizetype length = editor_.textLength();
    QTextCursor cursor(view.document());
    cursor.setPosition(int(std::min(range.location, length)));
    cursor.setPosition(int(std::min(range.end(), length)), QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    view.ensureCursorVisible();
    // Called directly because a range that is already in view causes no scrolling, and so no
    // marking.
    markVisible();
}

}  // namespace agendo::ui
