// Whether a "/" just typed starts a slash command: at the start of the text or after a space, a
// tab or a line break, outside the front matter, code blocks and inline code, and not as part of
// a URL being typed.
#pragma once

#include <QtGlobal>

namespace agendo::ui {

class EditorController;

bool slashOpensPopup(const EditorController& editor, qsizetype slash);

}  // namespace agendo::ui
