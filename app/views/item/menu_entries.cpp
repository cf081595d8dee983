/*
 * Turns the entry lists into Qt menus, calling itself for each submenu so that nesting can go to
 * any depth.
 */
#include "views/item/menu_entries.h"

#include "icons/symbol_icons.h"

#include <QMenu>

namespace agendo::ui {

// Returns the first match in list order, as a pointer into `entries` that is valid only while that
// list is unchanged. Children of submenus aren't searched.
const MenuEntry* findEntry(const QList<MenuEntry>& entries, const QString& title)
{
    for (const MenuEntry& entry : entries)
        if (entry.kind != MenuEntry::Kind::divider && entry.title == title) return &entry;
    return nullptr;
}

void addEntries(QMenu& menu, const QList<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::divider: menu.addSeparator(); break;
        case MenuEntry::Kind::submenu: {
            QMenu* sub = menu.addMenu(entry.title);
            sub->setEnabled(entry.enabled);
            addEntries(*sub, entry.children);
            break;
        }
        case MenuEntry::Kind::action: {
            QAction* action = menu.addAction(entry.title);
            action->setEnabled(entry.enabled);
            if (entry.checked) {
                // Checkable so assistive technology reads the state; the mark is the symbol.
                action->setCheckable(true);
                action->setChecked(*entry.checked);
                if (*entry.checked) action->setIcon(symbolIcon(QStringLiteral("checkmark")));
            }
            // Qt stores a copy of the function, so the entries may go away before the menu does.
            // With the menu as context, the connection ends when it is destroyed.
            if (entry.action) QObject::connect(action, &QAction::triggered, &menu, entry.action);
            break;
        }
        }
    }
}

}  // namespace agendo::ui
