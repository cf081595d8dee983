// Menus as the tests compare them: one line per entry, "-" for a divider,
// "(off)" after a disabled entry, "*" after a checked one, and a submenu's
// entries after "Title > ", separated by " | ".
#pragma once

#include "views/item/menu_entries.h"

#include <QStringList>

namespace agendo::ui::test {

inline QString describeEntry(const MenuEntry& entry)
{
    if (entry.kind == MenuEntry::Kind::divider) return QStringLiteral("-");
    QString line = entry.title;
    if (!entry.enabled) line += QStringLiteral(" (off)");
    if (entry.checked.value_or(false)) line += QStringLiteral(" *");
    if (entry.kind == MenuEntry::Kind::submenu) {
        QStringList children;
        for (const MenuEntry& child : entry.children) children.append(describeEntry(child));
        line += QStringLiteral(" > ") + children.join(QStringLiteral(" | "));
    }
    return line;
}

inline QStringList describe(const QList<MenuEntry>& entries)
{
    QStringList lines;
    for (const MenuEntry& entry : entries) lines.append(describeEntry(entry));
    return lines;
}

}  // namespace agendo::ui::test
