// Which repo a folder or file belongs to. The root is found as the path spells
// it; the core's open() gives its canonical form, which is the repo's identity.
#pragma once

#include <QString>

#include <optional>

namespace agendo::ui {

struct RepoTarget {
    // Absolute and standardized; symbolic links left as spelled.
    QString root;
    // The path asked for, relative to `root`; empty for the root itself.
    QString relPath;
    bool isDirectory = false;
};

// The nearest folder at or above `path` (its folder, for a file) holding a
// ".git" entry, else that folder itself: a folder outside any git repo is a
// repo of its own. Nothing when `path` doesn't exist. A relative path is taken
// from the current folder.
std::optional<RepoTarget> repoTargetFor(const QString& path);

// Why `path`, which names nothing that exists, is no mere missing path: a symbolic
// link to nothing, or links that go round in a loop. Nothing otherwise.
std::optional<QString> brokenLinkReason(const QString& path);

}  // namespace agendo::ui
