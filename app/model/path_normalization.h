// The normal forms of a path: lexical (standardized) and with its symbolic
// links resolved (canonical), for paths that come from outside (command-line
// arguments, dropped files, links, stored repo lists). Pure functions of the
// file system as it stands; they never fail.
#pragma once

#include <QString>

namespace agendo::ui::PathNormalization {

// The absolute form of `path` with empty, "." and ".." components removed
// lexically, without looking at the disk. A relative path is taken from the
// current folder; ".." at the top stays at "/".
QString standardizedPath(const QString& path);

// The standardized path with the symbolic links of its longest existing
// ancestor resolved and the missing rest appended again, so a file about to
// be created gets the canonical form of its folder and two spellings of one
// place through a link give the same string.
QString canonicalPath(const QString& path);

}  // namespace agendo::ui::PathNormalization
