/*
 * Resolves a path to the repo it belongs to, and tells Markdown files by their suffix without
 * touching the disk.
 */
#include "window/repo_root.h"

#include "agendo_core_wrappers.h"
#include "model/file_index.h"

#include <QFileInfo>

namespace agendo::ui {

std::optional<RepoTarget> repoTargetFor(const QString& path)
{
    const QString absolute = FileIndex::standardizedPath(path);
    const QFileInfo info(absolute);
    if (!info.exists()) return std::nullopt;
    const QString start = info.isDir() ? absolute : info.absolutePath();
    const QString root = findRepoRoot(start).value_or(start);
    // Only the root is made canonical, so that two spellings of it compare equal.
    return RepoTarget{FileIndex::canonicalPath(root), absolute, info.isDir()};
}

bool isMarkdownFile(const QString& path)
{
    // The suffix is what follows the last dot, so "notes.md.txt" doesn't count.
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(u"md", Qt::CaseInsensitive) == 0 || suffix.compare(u"markdown", Qt::CaseInsensitive) == 0;
}

}  // namespace agendo::ui
