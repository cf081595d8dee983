// The normal forms of a path: lexical (standardized) and with its symbolic
// links resolved (canonical), for paths that come from outside (command-line
// arguments, dropped files, links, stored repo lists), and what a path says
// about itself: whether it lies in a repo, is a Markdown file, how it reads
// from the home folder. Pure functions of the file system as it stands; they
// never fail.
#pragma once

#include <QString>

#include <optional>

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

// The canonical path of `path` when it is `canonicalRoot` or lies below it by
// its real path (links resolved), else nothing.
std::optional<QString> canonicalInside(const QString& path, const QString& canonicalRoot);

// The extension is "md" or "markdown", in any letter case.
bool isMarkdownFile(const QString& path);

// `path` with a leading `home` folder written as "~"; a home of "" or "/"
// abbreviates nothing.
QString abbreviatedWithTilde(const QString& path, const QString& home);

}  // namespace agendo::ui::PathNormalization
