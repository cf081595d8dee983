// Icons for the symbol names the editor, the toolbars and the views use ("bold", "list.bullet",
// "exclamationmark.triangle"): the desktop's icon theme when it has the matching freedesktop
// icon, else a drawing of our own. Main thread only: icons are cached per name.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

namespace agendo::ui {

// A null icon for a name that is not in the table.
QIcon symbolIcon(const QString& name);

// The icon's shape in one colour. Theme icons come in colours of their own and our drawings in
// black; lists and toolbars show both in the colour of the text beside them.
QPixmap tintedPixmap(const QIcon& icon, QSize size, qreal devicePixelRatio, const QColor& color);

// Every name in the table, in table order.
QStringList symbolNames();

}  // namespace agendo::ui
