// Which repo a folder or file belongs to, and how two spellings of one repo
// root are recognised as the same.
#pragma once

#include <QString>

#include <optional>

namespace agendo::ui {

struct RepoTarget {
    // Canonical: symbolic links resolved, standardised.
    QString root;
    // The path asked for, absolute.
    QString path;
    bool isDirectory = false;
};

// The nearest folder at or above `path` (its folder, for a file) holding a
// ".git" entry, else that folder itself: a folder outside any git repo is a
// repo of its own. Nothing when `path` doesn't exist. A relative path is taken
// from the current folder.
std::optional<RepoTarget> repoTargetFor(const QString& path);

// "md" and "markdown" in any letter case.
bool isMarkdownFile(const QString& path);

}  // namespace agendo::ui
