/*
 * Splits an existing path into its repo root and the part below it, and explains a path that fails
 * to exist because of a symbolic link. Both functions standardize the path first and then work on
 * that spelling.
 */
#include "shell/repo_root.h"

#include "agendo_core_wrappers.h"
#include "model/path_normalization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>

namespace agendo::ui {

std::optional<RepoTarget> repoTargetFor(const QString& path)
{
    const QString absolute = PathNormalization::standardizedPath(path);
    const QFileInfo info(absolute);
    if (!info.exists()) return std::nullopt;
    const QString start = info.isDir() ? absolute : info.absolutePath();
    // The search walks up `start` without resolving anything, so the root is a leading part of `absolute`.
    const QString root = findRepoRoot(start).value_or(start);
    // Skips the slash after the root, which "/" already includes. With root "/a/repo" (7
    // characters), "/a/repo/x.md" is cut at 8 and leaves "x.md"; for the root itself 8 is past the
    // end, so the result is empty.
    const qsizetype below = root.endsWith(u'/') ? root.size() : root.size() + 1;
    return RepoTarget{root, absolute.mid(below), info.isDir()};
}

std::optional<QString> brokenLinkReason(const QString& path)
{
    namespace fs = std::filesystem;
    const QString absolute = PathNormalization::standardizedPath(path);
    const fs::path file(QFile::encodeName(absolute).toStdString());
    std::error_code error;
    fs::status(file, error);
    const QString named = PathNormalization::abbreviatedWithTilde(absolute, QDir::homePath());
    if (error == std::errc::too_many_symbolic_link_levels)
        return QStringLiteral("\u201C%1\u201D leads nowhere (through symlinks that go round in a loop).").arg(named);
    // status() followed the link to nothing, while symlink_status() looks at the last name itself.
    // A plain missing name is no link and gives nothing.
    if (error != std::errc::no_such_file_or_directory || !fs::is_symlink(fs::symlink_status(file, error)))
        return std::nullopt;
    const fs::path target = fs::read_symlink(file, error);
    return QStringLiteral("\u201C%1\u201D leads nowhere (through a symlink to \u201C%2\u201D, which doesn't exist).")
        .arg(named, QFile::decodeName(target.c_str()));
}

}  // namespace agendo::ui
