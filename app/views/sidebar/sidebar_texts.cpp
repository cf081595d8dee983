/*
 * Builds the sidebar's strings and its "+" menu from the data it is given, keeping no state. Menu
 * entries carry closures that act on the workspace when chosen, while their enabled flags and the
 * presence of Set Up are fixed when newMenu runs, so the menu must be built afresh once the repo
 * changes.
 */
#include "views/sidebar/sidebar_texts.h"

#include "model/item_creation.h"
#include "model/workspace.h"

#include <QPointer>

namespace agendo::ui {
namespace {

std::function<void()> onWorkspace(Workspace& workspace, std::function<void(Workspace&)> run)
{
    // An entry can outlive its workspace; the QPointer is null by then, and choosing the entry
    // does nothing.
    return [target = QPointer<Workspace>(&workspace), run = std::move(run)] {
        if (target) run(*target);
    };
}

MenuEntry newItemEntry(Workspace& workspace, const QString& title, ItemType type)
{
    // The type goes into the closure by value, as the parameter is gone when the entry runs.
    return {MenuEntry::Kind::action, title, true, {},
            onWorkspace(workspace, [type](Workspace& w) { newItem(w, type, std::nullopt); }), {}};
}

}  // namespace

QString duplicatesBannerText(const QList<DuplicateId>& duplicates)
{
    return QStringLiteral("%1 duplicate id%2").arg(duplicates.size()).arg(duplicates.size() == 1 ? "" : "s");
}

QString duplicatesBannerTooltip(const QList<DuplicateId>& duplicates)
{
    QStringList lines;
    for (const DuplicateId& duplicate : duplicates)
        lines.append(duplicate.id + QStringLiteral(": ") + duplicate.mdPaths.join(QStringLiteral(", ")));
    return lines.join(u'\n');
}

QList<MenuEntry> newMenu(Workspace& workspace)
{
    using Kind = MenuEntry::Kind;
    QList<MenuEntry> menu{
        {Kind::action, QStringLiteral("New Agendo Folder…"), true, {},
         onWorkspace(workspace, [](Workspace& w) { newFolder(w, std::nullopt); }), {}},
        {Kind::action, QStringLiteral("New spec.md"), workspace.setupNeedsSpec(), {},
         onWorkspace(workspace, [](Workspace& w) { w.newSpec(std::nullopt); }), {}},
    };
    // Not tied to the spec alone: with spec.md there but no agendo folder, New spec.md is off and
    // Set Up is still offered.
    if (workspace.needsSetUp())
        menu.append({Kind::action, QStringLiteral("Set Up Repo (spec.md and plans)"), true, {},
                     onWorkspace(workspace, [](Workspace& w) { w.initialize(std::nullopt); }), {}});
    menu.append(MenuEntry::divider());
    menu.append(newItemEntry(workspace, QStringLiteral("New Feature…"), ItemType::feature));
    menu.append(newItemEntry(workspace, QStringLiteral("New Bug…"), ItemType::bug));
    menu.append(newItemEntry(workspace, QStringLiteral("New Task…"), ItemType::task));
    return menu;
}

QString repoNameTooltip(const QString& rootPath)
{
    return rootPath + QStringLiteral("\nDrop a folder here to move it to the top of the repo.");
}

}  // namespace agendo::ui
