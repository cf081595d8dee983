// The diagrams of a Markdown text found by a quick read of its lines, before
// (and without) its full parse: the fenced Mermaid blocks at its top level.
// An export starts drawing these at once instead of waiting ~0.6 s for the
// parse of 1 MB. Blocks inside lists, quotes or raw HTML, or after a tab in
// the indent, may be missed or misread; the parse finds them all after.
// Plain Qt; no state.
#pragma once

#include <QString>
#include <QStringList>

namespace agendo::ui {

// The sources of the top-level ```mermaid / ~~~mermaid blocks of `text`, in
// order, each once, as the Markdown parser gives them: their lines, the
// fence's indent taken off, each ended by a line feed; an unclosed one runs
// to the end of the text.
QStringList topLevelDiagramSources(const QString& text);

}  // namespace agendo::ui
