/*
 * Reduces paths to one spelling and compares them as text. Standardizing works on the string
 * alone; canonicalizing starts from that result and asks the disk about links. relativePath()
 * tries the cheap form first and the disk only when that finds nothing.
 */
#include "model/file_index.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace agendo::ui::FileIndex {
namespace {

QString joined(const QStringList& components)
{
    return u'/' + components.join(u'/');
}

// The part of `path` below `root`, or nothing when `path` is not strictly inside it.
std::optional<QString> below(const QString& path, const QString& root)
{
    // The closing slash keeps "/repo" from claiming "/repository/a"; the root "/" already ends in
    // one.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (!path.startsWith(prefix) || path.size() == prefix.size()) return std::nullopt;
    return path.mid(prefix.size());
}

}  // namespace

QString standardizedPath(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    QStringList kept;
    for (const QString& component : absolute.split(u'/', Qt::SkipEmptyParts)) {
        if (component == u".") continue;
        if (component == u"..") {
            // At the top there is nothing to remove, so "/a/../../b" becomes "/b".
            if (!kept.isEmpty()) kept.removeLast();
            continue;
        }
        kept.append(component);
    }
    return joined(kept);
}

QString canonicalPath(const QString& path)
{
    QStringList existing = standardizedPath(path).split(u'/', Qt::SkipEmptyParts);
    // Collects the components that don't exist, in their original order, as the loop strips them
    // from the end.
    QStringList missing;
    while (!existing.isEmpty() && !QFileInfo::exists(joined(existing))) missing.prepend(existing.takeLast());
    // canonicalFilePath() is empty only when the ancestor vanished meanwhile; its literal path serves then.
    QString resolved = QFileInfo(joined(existing)).canonicalFilePath();
    if (resolved.isEmpty()) resolved = joined(existing);
    if (missing.isEmpty()) return resolved;
    // A resolved "/" is dropped, since joined() brings its own slash and the result would start
    // with "//".
    return (resolved == u"/" ? QString() : resolved) + joined(missing);
}

QString relativePath(const QString& file, const QString& root)
{
    const QString filePath = standardizedPath(file);
    if (auto inside = below(filePath, standardizedPath(root))) return *inside;
    if (auto inside = below(canonicalPath(file), canonicalPath(root))) return *inside;
    return filePath;
}

}  // namespace agendo::ui::FileIndex
