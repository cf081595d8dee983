// Task boxes toggled by a click, and replacements that are undo steps of their own or change
// only the part of the text that differs.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/text_difference.h"

#include <scrivlet/markdown_editing.h>

namespace agendo::ui {

using scrivlet::Range;

bool EditorController::handleTodoClick(qsizetype index)
{
    const qsizetype length = textLength();
    if (index < 0 || index > length || scan_.lineStarts.empty()) return false;
    // A click behind the last character gives index == length, so the line is looked up from the
    // last character instead; empty text uses position 0.
    const qsizetype line = scan_.line(std::min(std::max<qsizetype>(length - 1, 0), index));
    const std::optional<Range> box = taskBoxOnLine(line);
    // The box's end is included, so a click just right of the closing bracket still counts.
    return box && index >= box->location && index <= box->end() && toggleTaskBoxOnLine(line);
}

bool EditorController::toggleTaskBoxOnLine(qsizetype line)
{
    const std::optional<Range> box = taskBoxOnLine(line);
    if (!box || textView_->isReadOnly()) return false;
    // The mark sits one past the opening bracket: for a box at 10, only the character at 11 is
    // read and replaced.
    const bool done = text()[box->location + 1].toLower() == u'x';
    return replaceLine({box->location + 1, 1}, done ? QStringLiteral(" ") : QStringLiteral("x"),
                       done ? QStringLiteral("Uncheck Item") : QStringLiteral("Check Item"));
}

std::optional<Range> EditorController::taskBoxOnLine(qsizetype line) const
{
    if (line < 0 || line >= qsizetype(scan_.lineStarts.size()) || scan_.isInCodeOrFrontMatter(line)) return std::nullopt;
    return scrivlet::MarkdownEditing::taskBox(text(), scan_.lineStarts[line]);
}

// Replaces the given range, which need not be a whole line, and keeps the selection's length. If
// {10, 3} becomes five characters, a selection at 20 moves to 22, while one at 12 stays.
bool EditorController::replaceLine(Range range, const QString& replacement, const QString& actionName)
{
    if (textView_->isReadOnly()) return false;
    const Range selection = selectionRange();
    // Must come before apply, or the change could merge into the previous undo step.
    startOwnUndoStep();
    const qsizetype delta = replacement.size() - range.length;
    qsizetype location = range.end() <= selection.location ? selection.location + delta
                                                           : std::min(range.location + replacement.size(), selection.location);
    apply({range, replacement, {std::max<qsizetype>(location, 0), selection.length}}, actionName);
    return true;
}

void EditorController::startOwnUndoStep()
{
    // The document merges a change into the step before it only while it counts as modified.
    textView_->document()->setModified(false);
}

void EditorController::replaceText(const QString& newText, const QString& actionName)
{
    const QString current = text();
    if (newText == current) return;
    const TextDifference difference = textDifference(current, newText);
    const qsizetype oldEnd = difference.range.end();
    const qsizetype newEnd = difference.range.location + difference.replacement.size();
    const qsizetype caret = textView_->textCursor().position();
    // If {10, 3} becomes five characters, a caret at 20 moves to 22, one at 12 goes to the start
    // of the change at 10, and one at 4 stays. A selection is dropped.
    const qsizetype placed =
        std::max<qsizetype>(caret < oldEnd ? std::min(difference.range.location, caret) : caret + (newEnd - oldEnd), 0);
    apply({difference.range, difference.replacement, {placed, 0}}, actionName);
}

}  // namespace agendo::ui
