// The text of a QTextDocument as it is saved: built on first request after a
// change and shared by everyone who asks (the document, its editor, find, the
// status counts) until the next change or until nobody has asked for
// `savedFormIdleDrop`, so an idle open document holds no copy beside the QTextDocument.
#pragma once

#include <QString>

#include <chrono>

class QTextDocument;

namespace agendo::ui {

inline constexpr std::chrono::milliseconds savedFormIdleDrop{5000};

// Not toPlainText(), which turns no-break spaces into spaces and line
// separators into line feeds: a file would be saved changed. Only block
// breaks, which the document made of the line feeds it was given, become line
// feeds again. The reference lives until the document's next change or the
// event loop's next turn.
const QString& savedFormOf(const QTextDocument& document);
// `text` is the saved form of `document` as it stands (known to whoever just
// set it): kept, sharing its buffer, instead of building another.
void knowSavedForm(const QTextDocument& document, const QString& text);

}  // namespace agendo::ui
