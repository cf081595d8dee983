// The result of every text command: what to replace and what to select afterwards.
// Commands never change text; the editor applies a TextEdit as one undoable change.
#pragma once

#include <scrivlet/range.h>

#include <QString>

#pragma GCC visibility push(default)

namespace scrivlet {

struct TextEdit {
    Range range;          // the part of the current text to replace; length 0 is a pure insertion
    QString replacement;  // may be empty: a deletion
    Range selection;      // in the text after the change; length 0 is a caret

    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

}  // namespace scrivlet

#pragma GCC visibility pop
