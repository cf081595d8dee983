#include "shell/repo_root.h"

#include "agendo_core_wrappers.h"
#include "model/path_normalization.h"

#include <QFileInfo>

namespace agendo::ui {

std::optional<RepoTarget> repoTargetFor(const QString& path)
{
    const QString absolute = PathNormalization::standardizedPath(path);
    const QFileInfo info(absolute);
    if (!info.exists()) return std::nullopt;
    const QString start = info.isDir() ? absolute : info.absolutePath();
    // The search walks up `start` without resolving anything, so the root is a leading part of `absolute`.
    const QString root = findRepoRoot(start).value_or(start);
    const qsizetype below = root.endsWith(u'/') ? root.size() : root.size() + 1;
    return RepoTarget{root, absolute.mid(below), info.isDir()};
}

}  // namespace agendo::ui
