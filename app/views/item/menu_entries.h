// Context menus as data: what each entry reads, whether it can be chosen,
// whether it carries a check mark, and what it does. Plain functions build
// the lists (so they can be inspected without a window); one function turns
// them into a QMenu.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace agendo::ui {

struct MenuEntry {
    enum class Kind { action, submenu, divider };

    Kind kind = Kind::action;
    QString title;
    bool enabled = true;
    // Set for entries of a choice (a status, a priority): whether it is the current one.
    std::optional<bool> checked;
    std::function<void()> action;
    QList<MenuEntry> children;

    static MenuEntry divider() { return {Kind::divider, {}, true, {}, {}, {}}; }
    static MenuEntry submenu(const QString& title, QList<MenuEntry> children, bool enabled = true)
    {
        return {Kind::submenu, title, enabled, {}, {}, std::move(children)};
    }
};

// Exports the document at `mdPath` as PDF; the window that owns the exporter hands it to its views.
using ExportPdf = std::function<void(const QString& mdPath)>;

// The entry titled `title` at the top level of `entries`, or none.
const MenuEntry* findEntry(const QList<MenuEntry>& entries, const QString& title);

// Adds the entries to `menu`; choosing one runs its action. A checked entry
// shows the "checkmark" symbol.
void addEntries(QMenu& menu, const QList<MenuEntry>& entries);

}  // namespace agendo::ui
