// The front matter of a document as the core reads it, handed only the lines that can hold it:
// handed a 50 MB document whole, the core's copies of it alone took a second at every opening.
#pragma once

#include "agendo_core_types.h"

#include <QString>

#include <optional>

namespace agendo::ui {

// The start of `text` the core reads the same front matter from: through the first line after an
// opening "---" that is "---" or "..." with nothing but blanks after it (the core takes more lines
// as closing ones, never fewer), or through the first line break when no line could open one.
QString frontMatterPart(const QString& text);

// parseFrontMatter of the whole text, computed from frontMatterPart.
FrontMatterInfo parseDocumentFrontMatter(const QString& text);
// updatedDateEdit of the whole text, computed from frontMatterPart.
std::optional<FrontMatterEdit> documentUpdatedDateEdit(const QString& text);

}  // namespace agendo::ui
