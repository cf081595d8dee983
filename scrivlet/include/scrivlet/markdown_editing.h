// Markdown editing commands: pure functions of the document text and the selection or caret,
// each returning the TextEdit that the editor applies as one undoable change.
//
// All offsets are UTF-16 units of the text; a selection or caret outside the text is clamped
// into it, and one that would split a surrogate pair is moved off it. The commands never look
// at code blocks or front matter: they work on whatever lines the selection covers. None of
// them fails, and every one may run on any thread.
#pragma once

#include <scrivlet/range.h>
#include <scrivlet/text_edit.h>

#include <QString>
#include <QStringView>

#include <optional>

#pragma GCC visibility push(default)

namespace scrivlet::MarkdownEditing {

enum class LineStyle { Bullet, Numbered, Task, Quote };

struct Footnote {
    TextEdit reference;        // inserts "[^label]" at the end of the selection
    QString definitionAppend;  // "\n[^label]: " (after one more "\n" when the text lacks a final one)
    QString label;
};

// The whole lines the selection touches, without the last line's line feed; a non-empty
// selection that ends just after a line feed does not take in the following line. Only U+000A
// is dropped: with CR LF endings the CR stays inside the range.
Range lineRange(QStringView text, Range selection);

// Emphasis and the like: unwraps a selection that the marker surrounds (outside or inside the
// selection), wraps any other selection with its edge white space kept outside, and inserts
// marker + placeholder + marker at a caret with the placeholder selected.
TextEdit toggleInline(QStringView text, Range selection, QStringView marker, QStringView placeholder);
// "[label](url)"; an empty URL writes the placeholder "url" and selects it.
TextEdit link(QStringView text, Range selection, QStringView url);
// Level 1 to 6 puts that many "#" before every line of the selection, replacing other heading
// markers; lines already at that level, or level 0, become plain paragraphs. Other levels are
// clamped to 0...6.
TextEdit setHeading(QStringView text, Range selection, int level);
// Gives every non-blank line the style ("- ", "1. ", "- [ ] ", "> "), replacing another list or
// quote marker, or removes it when every non-blank line already has it.
TextEdit toggleLineStyle(QStringView text, Range selection, LineStyle style);
// Checks or unchecks the caret line's task box, or turns the line into an unchecked task.
TextEdit toggleTask(QStringView text, qsizetype caret);
// The box ("[ ]", "[x]" or "[X]" right after a bullet or number and its spacing) of the task item
// on the line holding `position`; nothing when that line is no task item.
std::optional<Range> taskBox(QStringView text, qsizetype position);
// A click on a task box: checks an open box or empties a done one on the line holding
// `position`, leaving the caret after the box; nothing when that line is no task item.
std::optional<TextEdit> toggleTaskBox(QStringView text, qsizetype position);
// Fences the selected lines with ``` + language, or inserts an empty fenced block at a caret.
TextEdit codeBlock(QStringView text, Range selection, QStringView language);
// Replaces the selection by `block` on lines of its own between blank lines; `selectInBlock`
// is a range inside the block to select afterwards (else the caret goes after the block).
TextEdit insertBlock(QStringView text, Range selection, QStringView block,
                     std::optional<Range> selectInBlock = std::nullopt);
// Indents every non-empty selected line by `unit`, or outdents by one tab or up to as many
// leading spaces as `unit` has characters.
TextEdit shiftLines(QStringView text, Range selection, bool outdent, QStringView unit);
// Swaps the selected lines with the line above or below; nothing at that edge of the text.
std::optional<TextEdit> moveLines(QStringView text, Range selection, bool up);
// The next numeric footnote label (one past the largest "[^n]" in the text).
Footnote footnote(QStringView text, Range selection);

// What Return does on a list item or quote line: continue the list (next bullet or number,
// a fresh unchecked box, the quote marker; following ordered items are renumbered) or end an
// empty item. Nothing when the caret line is neither, or the caret stands inside the marker.
std::optional<TextEdit> listContinuation(QStringView text, qsizetype caret);
// Whether the line starts with a list item marker.
bool isListLine(QStringView line);

}  // namespace scrivlet::MarkdownEditing

#pragma GCC visibility pop
