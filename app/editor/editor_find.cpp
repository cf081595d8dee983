/*
 * Marks search matches in the text view and brings one of them into view. A search hands over its
 * matches with the text revision they were found in. They are kept, and the marks are rebuilt from
 * them at once, then again when the view scrolls vertically or a range is revealed. Each rebuild
 * covers only the part on screen and replaces the marks before it; once the text has changed, a
 * rebuild leaves none until newer matches arrive.
 */
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"

#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace agendo::ui {

using scrivlet::Range;

void EditorController::setFindMatches(std::vector<Range> matches, qsizetype current, quint64 revision)
{
    findMatches_ = std::move(matches);
    findIndex_ = current;
    findRevision_ = revision;
    // Connected on the first search only; another connection per search would rebuild the marks
    // several times for one scroll.
    if (!findScroll_)
        findScroll_ = connect(textView_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                              [this] { markVisibleFindMatches(); });
    markVisibleFindMatches();
}

void EditorController::markVisibleFindMatches()
{
    QList<QTextEdit::ExtraSelection> marks;
    std::optional<scrivlet::LineSpan> visible = visibleLineRange();
    // Marks of an older text would land on the wrong characters: they wait for the next search.
    if (visible && !findMatches_.empty() && findRevision_ == textRevision_) {
        qsizetype from = lineRange(visible->first).location;
        qsizetype to = lineRange(visible->last).end();
        if (textView_->isVisible()) {
            // A line of 100,000 characters may hold as many matches: only its rows on screen count.
            QRect area = textView_->viewport()->rect();
            QTextCursor top = textView_->cursorForPosition(area.topLeft());
            top.movePosition(QTextCursor::StartOfLine);
            QTextCursor bottom = textView_->cursorForPosition(area.bottomRight());
            bottom.movePosition(QTextCursor::EndOfLine);
            from = std::max(from, qsizetype(top.position()));
            to = std::min(to, qsizetype(bottom.position()) + 1);
        }
        // Tens of thousands of matches: only those on screen become selections.
        auto first = std::lower_bound(findMatches_.begin(), findMatches_.end(), from,
                                      [](const Range& match, qsizetype at) { return match.end() <= at; });
        QColor found = textView_->palette().color(QPalette::Highlight);
        found.setAlpha(60);
        QColor current(255, 200, 0);
        for (auto match = first; match != findMatches_.end() && match->location < to; ++match) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(textView_->document());
            mark.cursor.setPosition(int(match->location));
            mark.cursor.setPosition(int(match->end()), QTextCursor::KeepAnchor);
            bool isCurrent = match - findMatches_.begin() == findIndex_;
            mark.format.setBackground(isCurrent ? current : found);
            marks.append(mark);
        }
    }
    textView_->setExtraSelections(marks);
}

void EditorController::revealRange(Range range)
{
    QTextCursor cursor(textView_->document());
    // QTextCursor does not move to a position past the text, so both ends are clamped: 8 to 13 in
    // a text of 10 characters selects 8 to 10.
    cursor.setPosition(int(std::min(range.location, textLength())));
    cursor.setPosition(int(std::min(range.end(), textLength())), QTextCursor::KeepAnchor);
    textView_->setTextCursor(cursor);
    textView_->ensureCursorVisible();
    // Revealing a range already on screen moves no scroll bar, so the marks are rebuilt here as
    // well.
    markVisibleFindMatches();
}

}  // namespace agendo::ui
