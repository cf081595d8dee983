// The text of a QTextDocument as it is saved, built on the first read after a change and shared
// by everyone who reads it (the document, its editor, find, the status counts), so that all who
// answer one change, or search as the user types, share one copy. Nobody can read a stale copy:
// a kept copy serves only while the document stands at the revision it was built at, that
// revision's edit block had closed when it was built, and its length is the document's. A
// listener told of a change before the holder, code between beginEditBlock() and
// endEditBlock(), and undo all read the text as it stands. A copy nobody has read for
// `savedFormIdleDrop` goes, so an idle open document holds only its QTextDocument.
#pragma once

#include <QString>

#include <chrono>

class QTextCursor;
class QTextDocument;

namespace agendo::ui {

class TimerClock;

inline constexpr std::chrono::milliseconds savedFormIdleDrop{5000};

// Gives `document` its holder, dropping idle copies on `clock`'s time. Called by the document's
// owner before anything else listens to it, and outside an edit block; a document read without
// one gets one on the event loop's clock.
void holdSavedForm(QTextDocument& document, TimerClock& clock);

// Not toPlainText(), which turns no-break spaces into spaces and line
// separators into line feeds: a file would be saved changed. Only block
// breaks, which the document made of the line feeds it was given, become line
// feeds again. The reference lives until the next read or change of the document.
const QString& savedFormOf(const QTextDocument& document);
// The saved form of what `selection` selects, as savedFormOf() spells that stretch: what cut,
// copy and a drag hand on, and what a selection counts and quotes.
QString savedFormOfSelection(const QTextCursor& selection);
// `text` is the saved form of `document` as it stands (known to whoever just
// set it): kept, sharing its buffer, instead of building another.
void knowSavedForm(const QTextDocument& document, const QString& text);

}  // namespace agendo::ui
