// One window's persisted state, and its JSON form in the defaults store: an
// array with one object per window, keys equal to the field names, empty
// optional fields left out.
#pragma once

#include "model/editor_mode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace agendo::ui {

struct WindowSession {
    QString root;                          // absolute repo root folder
    QStringList tabs;                      // repo-relative Markdown paths, in tab order
    int selectedIndex = 0;                 // into `tabs`
    std::optional<QString> selectedFolder; // repo-relative folder selected in the sidebar
    bool sidebarVisible = true;
    bool chatVisible = false;
    std::optional<EditorMode> mode;
    std::optional<QString> frame;          // window geometry as the window controller encodes it

    bool operator==(const WindowSession&) const = default;
};

nlohmann::json toJson(const QList<WindowSession>& sessions);

// Each entry is read on its own: an entry with a required key missing or
// mistyped, or an optional key mistyped, is skipped and the others are kept.
// Null optional keys and unknown keys are fine. Anything but an array is an
// empty list.
QList<WindowSession> sessionsFromJson(const nlohmann::json* stored);

}  // namespace agendo::ui
