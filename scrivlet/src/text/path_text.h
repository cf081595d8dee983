// "/"-separated path text, split the way the platform's string path functions split it: a
// trailing "/" is no component, and a leading "." does not start an extension.
#pragma once

#include <QStringView>

namespace scrivlet::path {

// "a/b.md" gives "b.md"; "a/b/" gives "b".
QStringView lastComponent(QStringView path);
// "a/b.md" gives "a"; a path without "/" gives "".
QStringView deletingLastComponent(QStringView path);
// The text after the last "." of the last component: "a.tar.gz" gives "gz"; ".png" and
// "name" give "".
QStringView extension(QStringView path);
// The path without "." and its extension; unchanged when there is no extension.
QStringView deletingExtension(QStringView path);

}  // namespace scrivlet::path
