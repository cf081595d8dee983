// Which items a window's toolbar shows, in which order, and whether it is
// shown: one arrangement for every window, kept in the user defaults under
// "AgendoToolbar.v2" as {"items": [identifiers], "visible": bool}. Stored
// identifiers this version doesn't know are dropped on reading.
#pragma once

#include <QStringList>

namespace agendo::ui {

class DefaultsStore;

struct ToolbarLayout {
    QStringList items;
    bool visible = true;

    bool operator==(const ToolbarLayout&) const = default;
};

namespace ToolbarItems {

inline const QString storeKey = QStringLiteral("AgendoToolbar.v2");
// Items the desktop's toolbars have rather than this program's commands.
inline const QString toggleSidebar = QStringLiteral("toggleSidebar");
inline const QString separator = QStringLiteral("separator");
inline const QString space = QStringLiteral("space");
inline const QString flexibleSpace = QStringLiteral("flexibleSpace");

// The 28 items a new user sees.
const QStringList& defaults();
// The defaults, then a space, a flexible space and a separator more.
const QStringList& allowed();
bool isKnown(const QString& identifier);
// What the customize dialog calls the item.
QString paletteLabel(const QString& identifier);

ToolbarLayout load(const DefaultsStore& store);
void save(DefaultsStore& store, const ToolbarLayout& layout);

}  // namespace ToolbarItems
}  // namespace agendo::ui
