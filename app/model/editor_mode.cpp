/*
 * Turns a view mode into its stored name and back.
 */
#include "model/editor_mode.h"

namespace agendo::ui {

QString editorModeName(EditorMode mode)
{
    switch (mode) {
    case EditorMode::source: return QStringLiteral("source");
    case EditorMode::split: return QStringLiteral("split");
    case EditorMode::preview: return QStringLiteral("preview");
    }
    return {};
}

std::optional<EditorMode> editorModeNamed(const QString& name)
{
    // Looks names up through editorModeName(), so both directions share one spelling; a new mode
    // must join this list too.
    for (const EditorMode mode : {EditorMode::source, EditorMode::split, EditorMode::preview}) {
        if (editorModeName(mode) == name) return mode;
    }
    return std::nullopt;
}

}  // namespace agendo::ui
