// How a repo list opens a repo: the application sets this while it runs;
// without it a click opens nothing. `newWindow` nothing lets the preference
// decide (Alt inverting it), false switches this window, true opens the
// repo's own window. Main thread only.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace agendo::ui {

using RepoOpener = std::function<void(const QString& path, std::optional<bool> newWindow, bool altHeld)>;

RepoOpener& repoOpener();

}  // namespace agendo::ui
