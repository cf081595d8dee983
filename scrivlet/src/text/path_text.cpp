/*
 * Cuts path text at its slashes and last dot. Results are views into the caller's text, so they
 * must not outlive it.
 */
#include "text/path_text.h"

namespace scrivlet::path {
namespace {

// Keeps the last remaining character, so "/" and "//" both end as "/".
QStringView withoutTrailingSlashes(QStringView path)
{
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

// Position of the "." that starts the extension, or -1.
qsizetype extensionDot(QStringView path)
{
    path = withoutTrailingSlashes(path);
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers both no dot (-1) and a leading dot (0).
    if (dot <= 0) return -1;
    return path.size() - name.size() + dot;
}

}  // namespace

QStringView lastComponent(QStringView path)
{
    path = withoutTrailingSlashes(path);
    if (path == u"/") return path;
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

QStringView deletingLastComponent(QStringView path)
{
    path = withoutTrailingSlashes(path);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {};
    // The parent of "/a" is "/", not an empty path.
    return slash == 0 ? path.first(1) : path.first(slash);
}

QStringView extension(QStringView path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QStringView() : withoutTrailingSlashes(path).sliced(dot + 1);
}

// With an extension, trailing slashes go too: "a/b.md/" gives "a/b". Without one they stay.
QStringView deletingExtension(QStringView path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.first(dot);
}

}  // namespace scrivlet::path
