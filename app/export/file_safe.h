// A title as a file name: no characters file systems or file managers choke on.
#pragma once

#include <QString>

namespace agendo::ui {

// Slashes, backslashes, colons, "?", "%", "*", "|", quotes, "<", ">" and
// control characters become "-"; blanks are trimmed; nothing left gives
// "Item"; the rest is cut to its first 120 characters.
QString fileSafe(const QString& title);

}  // namespace agendo::ui
