/*
 * Builds the menus as lists of MenuEntry values whose actions run later, after the builder has
 * returned. Titles, marks and enabled states are worked out once, while the list is built. The
 * actions written here copy the paths they need, and those that call the workspace do so through
 * onWorkspace, so they do not refer back to the FolderNode or SpecFile the menu was built from.
 * folderMenu picks one of two builders by isAgendo; specMenu also needs the assistant.
 */
#include "views/folders/folder_menus.h"

#include "agendo_core_wrappers.h"
#include "kit/desktop_hooks.h"
#include "kit/view_texts.h"
#include "model/assistant/assistant_model.h"
#include "model/creation_prompts.h"
#include "model/item_creation.h"
#include "model/item_moves.h"
#include "model/plans_migration.h"
#include "model/reported_call.h"
#include "model/workspace.h"
#include "views/item/item_menus.h"

#include <QPointer>

namespace agendo::ui {
namespace {

// Shorthand for a plain action. The fourth value, which kindMenu uses to mark the current kind,
// stays at its default, and so does the last.
MenuEntry entry(const QString& title, std::function<void()> action, bool enabled = true)
{
    return {MenuEntry::Kind::action, title, enabled, {}, std::move(action), {}};
}

// Runs `operation` on the workspace while it still exists.
std::function<void()> onWorkspace(Workspace& workspace, std::function<void(Workspace&)> operation)
{
    // QPointer turns null when the workspace is destroyed, so an action fired after that does
    // nothing. A captured reference would dangle instead.
    return [target = QPointer<Workspace>(&workspace), operation = std::move(operation)] {
        if (target) operation(*target);
    };
}

MenuEntry revealEntry(const Workspace& workspace, const QString& relPath)
{
    // The absolute path is resolved while the menu is built and stored as a string, so the action
    // needs no workspace and does not go through onWorkspace.
    return entry(revealInFileManagerTitle, [path = QString::fromStdString(workspace.absolutePath(relPath).string())] {
        desktopHooks().reveal({path});
    });
}

// The fourth value is true for the kind the folder has now: a bugs folder marks the bugs entry and
// no other. A kind that choosableFolderKinds does not list leaves the whole submenu unmarked.
MenuEntry kindMenu(Workspace& workspace, const FolderNode& folder)
{
    QList<MenuEntry> kinds;
    for (FolderKind kind : choosableFolderKinds()) {
        kinds.append({MenuEntry::Kind::action, folderKindDisplayName(kind), true, folder.kind == kind,
                      onWorkspace(workspace, [path = folder.relPath, kind](Workspace& w) { setFolderKind(w, path, kind); }),
                      {}});
    }
    return MenuEntry::submenu(QStringLiteral("Kind"), std::move(kinds));
}

QList<MenuEntry> agendoFolderMenu(Workspace& workspace, const FolderNode& folder)
{
    // Copied because the actions outlive this call; capturing `folder` would tie them to a node
    // they do not own.
    const QString path = folder.relPath;
    QList<MenuEntry> menu;
    for (ItemType type : allItemTypes()) {
        menu.append(entry(QStringLiteral("New %1…").arg(itemTypeDisplayName(type)),
                          onWorkspace(workspace, [path, type](Workspace& w) { newItem(w, type, path); })));
    }
    menu.append(MenuEntry::divider());
    menu.append(kindMenu(workspace, folder));
    menu.append(entry(QStringLiteral("Assign Missing IDs"),
                      onWorkspace(workspace, [path](Workspace& w) { assignMissingIDs(w, path, false); })));
    menu.append(entry(folder.hasInstructions ? QStringLiteral("Update Agent Instructions")
                                             : QStringLiteral("Write Agent Instructions"),
                      onWorkspace(workspace, [path](Workspace& w) { writeInstructions(w, path); })));
    menu.append(MenuEntry::divider());
    menu.append(entry(QStringLiteral("New Agendo Folder Inside…"),
                      onWorkspace(workspace, [path](Workspace& w) { newFolder(w, path); })));
    // A folder without a parent is already at the top level and gets no such entry. The empty
    // destination stands for the top level.
    if (folder.parent) {
        menu.append(entry(QStringLiteral("Move to Top Level"),
                          onWorkspace(workspace, [path](Workspace& w) { moveFolder(w, path, std::nullopt); })));
    }
    if (canMigratePlans(workspace, folder)) {
        menu.append(entry(QStringLiteral("Move to ") + plansSibling(path),
                          onWorkspace(workspace, [path](Workspace& w) { migratePlans(w, path); })));
    }
    menu.append(MenuEntry::divider());
    menu.append(revealEntry(workspace, path));
    return menu;
}

// The rows here are fixed, and entries that do not apply are disabled instead of left out. Being
// inside an agendo folder disables both spec entries, while an existing spec.md disables just "Add
// spec.md": a folder outside that has one can still be set up as a component.
QList<MenuEntry> otherFolderMenu(Workspace& workspace, const FolderNode& folder)
{
    const QString path = folder.relPath;
    const bool inside = isInsideAgendo(workspace, folder);
    return {
        entry(QStringLiteral("Make Agendo Folder"), onWorkspace(workspace, [path](Workspace& w) { adoptFolder(w, path); })),
        entry(QStringLiteral("New Agendo Folder Inside…"),
              onWorkspace(workspace, [path](Workspace& w) { newFolder(w, path); })),
        MenuEntry::divider(),
        entry(QStringLiteral("Add spec.md"), onWorkspace(workspace, [path](Workspace& w) { w.newSpec(path); }),
              !workspace.hasSpec(path) && !inside),
        entry(QStringLiteral("Set Up as Component (spec.md and plans)"),
              onWorkspace(workspace, [path](Workspace& w) { w.initialize(path); }), !inside),
        MenuEntry::divider(),
        revealEntry(workspace, path),
    };
}

}  // namespace

const QList<FolderKind>& choosableFolderKinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<FolderKind> kinds{FolderKind::features, FolderKind::bugs, FolderKind::tasks, FolderKind::mixed};
    return kinds;
}

void setFolderKind(Workspace& workspace, const QString& folder, FolderKind kind)
{
    if (reportedCall(workspace, [&] { return workspace.setFolderKind(folder, kind); })) workspace.refresh();
}

QList<MenuEntry> folderMenu(Workspace& workspace, const FolderNode& folder)
{
    return folder.isAgendo ? agendoFolderMenu(workspace, folder) : otherFolderMenu(workspace, folder);
}

QList<MenuEntry> specMenu(AssistantModel& assistant, const SpecFile& spec, const ExportPdf& exportPdf)
{
    Workspace& workspace = assistant.workspace();
    const QString path = spec.mdPath;
    QList<MenuEntry> menu;
    menu.append(entry(QStringLiteral("Open"), onWorkspace(workspace, [path](Workspace& w) { w.open(path, true); })));
    // isRunning is read once, here: an entry built while the assistant is busy stays disabled
    // until the menu is built again.
    menu.append(
        entry(QStringLiteral("Complete with AI"), completeWithAIAction(assistant, path), !assistant.isRunning()));
    if (!spec.hasAgendoFolder) {
        // An empty dir becomes nullopt, which both the title and the call then follow: "docs"
        // gives "Create Plans Folder in “docs”" and initialize("docs"), while "" gives the title
        // without a place and initialize(nullopt).
        const std::optional<QString> dir = spec.dir.isEmpty() ? std::nullopt : std::optional(spec.dir);
        menu.append(entry(dir ? QStringLiteral("Create Plans Folder in “%1”").arg(*dir)
                              : QStringLiteral("Create Plans Folder"),
                          onWorkspace(workspace, [dir](Workspace& w) { w.initialize(dir); })));
    }
    menu.append(MenuEntry::divider());
    menu.append(exportPdfEntry(exportPdf, path));
    menu.append(revealEntry(workspace, path));
    // Copies mdPath as it stands, whereas the reveal entry above first resolves it to an absolute
    // path.
    menu.append(entry(QStringLiteral("Copy Path"), [path] { desktopHooks().copyText(path); }));
    return menu;
}

}  // namespace agendo::ui
