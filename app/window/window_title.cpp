#include "window/window_title.h"

#include <QFileInfo>

namespace agendo::ui {

QString WindowTitle::joined() const
{
    return title + QStringLiteral(" \u2014 ") + subtitle;
}

QString abbreviatedWithTilde(const QString& path, const QString& home)
{
    if (home.isEmpty() || home == u"/") return path;
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + u'/')) return u'~' + path.mid(home.size());
    return path;
}

WindowTitle windowTitle(const QString& root, const std::optional<ShownDocument>& document, const QString& home)
{
    const QString folderName = QFileInfo(root).fileName();
    if (!document) return {folderName, abbreviatedWithTilde(root, home)};
    QString title = document->displayName;
    if (document->isDirty) title += QStringLiteral(" \u2014 Edited");
    return {title, folderName + QStringLiteral(" \u2014 ") + document->path};
}

}  // namespace agendo::ui
