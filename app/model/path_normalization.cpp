/*
 * Paths are first tidied as text, then resolved against the disk as far as they exist, and only
 * the resolved form is tested for lying inside a root. The Markdown and tilde helpers work on the
 * string alone.
 */
#include "model/path_normalization.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace agendo::ui::PathNormalization {
namespace {

QString joined(const QStringList& components)
{
    return u'/' + components.join(u'/');
}

}  // namespace

// Works on text without following links: "/a/./b/../c" becomes "/a/c", and ".." at the top stays
// at "/".
QString standardizedPath(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    QStringList kept;
    for (const QString& component : absolute.split(u'/', Qt::SkipEmptyParts)) {
        if (component == u".") continue;
        if (component == u"..") {
            if (!kept.isEmpty()) kept.removeLast();
            continue;
        }
        kept.append(component);
    }
    return joined(kept);
}

// Resolves the longest existing ancestor and puts the missing rest back. If /repo links to
// /data/repo, "/repo/new/x.md" with no "new" gives "/data/repo/new/x.md".
QString canonicalPath(const QString& path)
{
    QStringList existing = standardizedPath(path).split(u'/', Qt::SkipEmptyParts);
    QStringList missing;
    while (!existing.isEmpty() && !QFileInfo::exists(joined(existing))) missing.prepend(existing.takeLast());
    // canonicalFilePath() is empty only when the ancestor vanished meanwhile; its literal path serves then.
    QString resolved = QFileInfo(joined(existing)).canonicalFilePath();
    if (resolved.isEmpty()) resolved = joined(existing);
    if (missing.isEmpty()) return resolved;
    // A resolved "/" is dropped because the joined rest brings its own slash.
    return (resolved == u"/" ? QString() : resolved) + joined(missing);
}

std::optional<QString> canonicalInside(const QString& path, const QString& canonicalRoot)
{
    const QString canonical = canonicalPath(path);
    // The closing slash keeps "/repo2" from counting as inside "/repo". `canonicalRoot` must
    // itself be canonical, as it is compared as text.
    const QString prefix = canonicalRoot.endsWith(u'/') ? canonicalRoot : canonicalRoot + u'/';
    if (canonical == canonicalRoot || canonical.startsWith(prefix)) return canonical;
    return std::nullopt;
}

bool isMarkdownFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(u"md", Qt::CaseInsensitive) == 0 || suffix.compare(u"markdown", Qt::CaseInsensitive) == 0;
}

QString abbreviatedWithTilde(const QString& path, const QString& home)
{
    if (home.isEmpty() || home == u"/") return path;
    if (path == home) return QStringLiteral("~");
    // The slash is part of the test, so with home "/home/al" the path "/home/alex" stays whole.
    if (path.startsWith(home + u'/')) return u'~' + path.mid(home.size());
    return path;
}

}  // namespace agendo::ui::PathNormalization
