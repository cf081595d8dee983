// Texts the views derive: file sizes as people read them, and tooltips that
// name the key of the window's own command rather than a fixed one.
#pragma once

#include <QKeySequence>
#include <QLocale>
#include <QString>

class QWidget;

namespace agendo::ui {

// The command that shows a file in the desktop's file manager.
inline const QString revealInFileManagerTitle = QStringLiteral("Reveal in File Manager");

// In place of a list while the repo's first scan has not answered.
inline const QString scanningText = QStringLiteral("Scanning…");

// Decimal units, one decimal: "999 bytes", "1.2 kB", "1.2 MB"; 999,950 bytes read "1.0 MB".
QString formattedFileSize(qint64 bytes, const QLocale& locale = QLocale());

// `description` with its trailing key hint in parentheses, such as
// "(⌥⌘I)", replaced by the given keys in this desktop's form ("(Ctrl+Alt+I)"),
// or dropped when `keys` is empty (the window has no such command).
QString tooltipWithShortcut(const QString& description, const QKeySequence& keys);

// The shortcut of the window's action titled `title` (mnemonic marks ignored);
// empty when the window has no such action or it has no key.
QKeySequence windowShortcut(const QWidget* window, const QString& title);
// The shortcut of the window's action named `name`, for a command whose title follows the selection
// ("Approve 2 Items for Implementation").
QKeySequence windowShortcutNamed(const QWidget* window, const QString& name);

}  // namespace agendo::ui
