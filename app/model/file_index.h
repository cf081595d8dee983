// Path functions for comparing paths that come from outside (command-line
// arguments, dropped files, links, window roots) with a repo root. Pure
// functions of the file system as it stands; they never fail.
#pragma once

#include <QString>

namespace agendo::ui::FileIndex {

// The absolute form of `path` with empty, "." and ".." components removed
// lexically, without looking at the disk. A relative path is taken from the
// current folder; ".." at the top stays at "/".
QString standardizedPath(const QString& path);

// The standardized path with the symbolic links of its longest existing
// ancestor resolved and the missing rest appended again, so a file about to
// be created gets the canonical form of its folder and two spellings of one
// place through a link give the same string.
QString canonicalPath(const QString& path);

// `file` relative to `root` when it lies inside it, literally or through
// symbolic links; else the file's standardized path (also for the root itself).
QString relativePath(const QString& file, const QString& root);

}  // namespace agendo::ui::FileIndex
