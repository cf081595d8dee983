// How a window shows its selected document: the editor alone, the editor
// beside the preview, or the preview alone. Sessions store the mode by name.
#pragma once

#include <QString>

#include <optional>

namespace agendo::ui {

enum class EditorMode { source, split, preview };

// "source", "split" or "preview".
QString editorModeName(EditorMode mode);
// Nothing for any other name (an old or damaged session).
std::optional<EditorMode> editorModeNamed(const QString& name);

}  // namespace agendo::ui
