// The document window's title and subtitle. The subtitle names where the shown
// file lives; Linux title bars have one line, so the window shows both joined.
#pragma once

#include <QString>

#include <optional>

namespace agendo::ui {

struct ShownDocument {
    QString displayName;
    QString path;  // repo-relative
    bool isDirty = false;
};

struct WindowTitle {
    QString title;
    QString subtitle;

    // "title — subtitle".
    QString joined() const;
};

// With a document: its display name (" — Edited" while dirty) over the root's
// folder name, " — " and the document's path. Without one: the root's folder
// name over the root's path with the home folder written "~".
WindowTitle windowTitle(const QString& root, const std::optional<ShownDocument>& document, const QString& home);

}  // namespace agendo::ui
