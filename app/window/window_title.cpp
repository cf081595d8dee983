/*
 * Works out a window's title and subtitle from plain values, touching no window.
 */
#include "window/window_title.h"

#include "model/path_normalization.h"

#include <QFileInfo>

namespace agendo::ui {

QString WindowTitle::joined() const
{
    return title + QStringLiteral(" \u2014 ") + subtitle;
}

WindowTitle windowTitle(const QString& root, const std::optional<ShownDocument>& document, const QString& home)
{
    // Empty when the root ends in a slash.
    const QString folderName = QFileInfo(root).fileName();
    if (!document) return {folderName, PathNormalization::abbreviatedWithTilde(root, home)};
    QString title = document->displayName;
    if (document->isDirty) title += QStringLiteral(" \u2014 Edited");
    // Root "/home/a/shop" and a dirty "Plan" at "x/plan.md" give "Plan — Edited" and "shop —
    // x/plan.md".
    return {title, folderName + QStringLiteral(" \u2014 ") + document->path};
}

}  // namespace agendo::ui
