/*
 * Builds the context menus as lists of entries from the workspace and items as they are at that
 * moment: titles, check marks and enabled flags are settled then, and later changes don't reach
 * them. The actions run when an entry is chosen, so they own copies of the paths and values they
 * need. Those that touch the workspace or the assistant hold it through a QPointer and do nothing
 * once it is gone. Both menus take the workspace from the assistant and build their choice
 * submenus with the same helper.
 */
#include "views/item/item_menus.h"

#include "agendo_core_wrappers.h"
#include "kit/desktop_hooks.h"
#include "kit/view_texts.h"
#include "model/assistant/assistant_model.h"
#include "model/assistant/quick_actions.h"
#include "model/document.h"
#include "model/item_field_edits.h"
#include "model/item_moves.h"
#include "model/workspace.h"

#include <QPointer>

#include <algorithm>

namespace agendo::ui {
namespace {

QString absolute(const Workspace& workspace, const QString& mdPath)
{
    return QString::fromStdString(workspace.absolutePath(mdPath).string());
}

// Runs `edit` on the workspace while it still exists.
std::function<void()> onWorkspace(Workspace& workspace, std::function<void(Workspace&)> edit)
{
    return [target = QPointer<Workspace>(&workspace), edit = std::move(edit)] {
        if (target) edit(*target);
    };
}

// Makes a submenu with one entry for each value, in the order given. Both callbacks run before
// this returns, so callers may pass lambdas that capture locals by reference. Only the function
// `choose` returns is kept, and that one must own what it uses.
MenuEntry choices(const QString& title, const QStringList& values, const std::function<bool(const QString&)>& isCurrent,
                  const std::function<std::function<void()>(const QString&)>& choose, bool enabled = true)
{
    QList<MenuEntry> entries;
    for (const QString& value : values) entries.append({MenuEntry::Kind::action, value, true, isCurrent(value), choose(value), {}});
    return MenuEntry::submenu(title, std::move(entries), enabled);
}

QStringList toStringList(const QList<QString>& values) { return QStringList(values.begin(), values.end()); }

bool isDuplicate(const Workspace& workspace, const QString& mdPath)
{
    // Looks through the groups of files that share an id; being in one of them is enough.
    return std::any_of(workspace.duplicates().begin(), workspace.duplicates().end(),
                       [&](const DuplicateId& duplicate) { return duplicate.mdPaths.contains(mdPath); });
}

}  // namespace

MenuEntry exportPdfEntry(const ExportPdf& exportPdf, const QString& mdPath)
{
    return {MenuEntry::Kind::action, QStringLiteral("Export as PDF…"), true, {},
            [exportPdf, mdPath] { exportPdf(mdPath); }, {}};
}

bool folderTakes(FolderKind kind, const std::optional<ItemType>& type)
{
    // An untyped item fits every kind of folder. A bug fits a bugs or a mixed folder, but not a
    // features or tasks one.
    if (!type) return true;
    switch (*type) {
    case ItemType::feature: return kind == FolderKind::features || kind == FolderKind::mixed;
    case ItemType::bug: return kind == FolderKind::bugs || kind == FolderKind::mixed;
    case ItemType::task: return kind == FolderKind::tasks || kind == FolderKind::mixed;
    }
    return false;
}

// Only 1 gets the bare noun: 0 gives "0 Items", 1 gives "1 Item" and 2 gives "2 Items".
QString countedNoun(qsizetype count, const QString& noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(noun, count == 1 ? QString() : QStringLiteral("s"));
}

std::function<void()> completeWithAIAction(AssistantModel& assistant, const QString& mdPath)
{
    return [model = QPointer<AssistantModel>(&assistant), mdPath] {
        if (!model) return;
        Workspace& workspace = model->workspace();
        // The quick action takes no path, so this document must be the selected one before it
        // runs; opening is skipped when it already is.
        if (!workspace.selected() || workspace.selected()->path() != mdPath) workspace.open(mdPath, true);
        runQuickAction(*model, QuickAction::complete);
    };
}

QList<MenuEntry> itemMenu(AssistantModel& assistant, const ItemSummary& item, const ExportPdf& exportPdf)
{
    Workspace& workspace = assistant.workspace();
    const QString path = item.mdPath;
    QList<MenuEntry> menu;
    menu.append({MenuEntry::Kind::action, QStringLiteral("Open"), true, {},
                 onWorkspace(workspace, [path](Workspace& w) { w.open(path, true); }), {}});
    menu.append({MenuEntry::Kind::action, QStringLiteral("Complete with AI"), !assistant.isRunning(), {},
                 completeWithAIAction(assistant, path), {}});
    if (item.itemType) {
        // The state at build time decides both the title and the effect: an approved item reads
        // "Withdraw Approval" and its action passes false, even if the approval has changed by the
        // time it is chosen.
        const bool approved = itemIsApproved(item);
        menu.append({MenuEntry::Kind::action,
                     approved ? QStringLiteral("Withdraw Approval") : QStringLiteral("Approve for Implementation"), true,
                     {}, onWorkspace(workspace, [path, approved](Workspace& w) { w.setApproved(path, !approved); }), {}});
    }
    // An empty type compares unequal to bug, so untyped items get no verification entry.
    if (item.itemType == ItemType::bug) {
        const bool verified = isVerifiedBug(item);
        menu.append({MenuEntry::Kind::action,
                     verified ? QStringLiteral("Mark as Not Verified") : QStringLiteral("Mark as Verified"), true, {},
                     onWorkspace(workspace, [path, verified](Workspace& w) { w.setVerified(QStringList{path}, !verified); }),
                     {}});
    }
    if (item.itemType) {
        // The vocabulary depends on the type, hence the guard above. A status that isn't in it
        // leaves every entry unchecked.
        menu.append(choices(
            QStringLiteral("Status"), toStringList(statusesFor(*item.itemType)),
            [&](const QString& value) { return item.status == value; },
            [&](const QString& value) { return onWorkspace(workspace, [path, value](Workspace& w) { w.setStatus(path, value); }); }));
        menu.append(choices(
            QStringLiteral("Priority"), toStringList(priorities()),
            [&](const QString& value) { return item.priority == value; },
            [&](const QString& value) { return onWorkspace(workspace, [path, value](Workspace& w) { w.setPriority(path, value); }); }));
    }
    QList<MenuEntry> targets;
    for (const FolderNode& folder : workspace.agendoFolders()) {
        // Leaves out the folder the item is in and those whose kind doesn't take its type: a bug
        // in one bugs folder is offered the other bugs folders and the mixed ones, but no tasks
        // folder.
        if (folder.relPath == item.folder || !folderTakes(folder.kind, item.itemType)) continue;
        // The action outlives the loop's reference, so it captures a copy of the path.
        const QString target = folder.relPath;
        targets.append({MenuEntry::Kind::action, target, true, {},
                        onWorkspace(workspace, [path, target](Workspace& w) { moveItem(w, path, target); }), {}});
    }
    // Without a fitting target the submenu is absent, not disabled.
    if (!targets.isEmpty()) menu.append(MenuEntry::submenu(QStringLiteral("Move To"), std::move(targets)));
    menu.append(MenuEntry::divider());
    if (item.id) {
        menu.append({MenuEntry::Kind::action, QStringLiteral("Copy ID"), true, {},
                     [id = *item.id] { desktopHooks().copyText(id); }, {}});
    }
    if (!item.itemDir) {
        menu.append({MenuEntry::Kind::action, QStringLiteral("Convert to Item Folder"), true, {},
                     onWorkspace(workspace, [path](Workspace& w) { convertToFolder(w, path); }), {}});
    }
    if (isDuplicate(workspace, path)) {
        menu.append({MenuEntry::Kind::action, QStringLiteral("Give It a New ID"), true, {},
                     onWorkspace(workspace, [path](Workspace& w) { renumber(w, path); }), {}});
    }
    menu.append(MenuEntry::divider());
    menu.append(exportPdfEntry(exportPdf, path));
    // The absolute path is worked out now, so the action needs no workspace when it runs.
    menu.append({MenuEntry::Kind::action, revealInFileManagerTitle, true, {},
                 [file = absolute(workspace, path)] { desktopHooks().reveal({file}); }, {}});
    return menu;
}

QList<MenuEntry> bulkMenu(AssistantModel& assistant, const QList<ItemSummary>& items)
{
    Workspace& workspace = assistant.workspace();
    QStringList typedPaths;
    QStringList bugPaths;
    // Pointers into `items`, used only while the menu is being built; the actions capture the path
    // lists instead.
    QList<const ItemSummary*> typed;
    qsizetype unapproved = 0;
    qsizetype unverified = 0;
    QStringList ids;
    QStringList files;
    // One pass gathers what the entries need. Ids and files come from typed and untyped items
    // alike, while approval, verification and priority concern typed ones only: an untyped item
    // can be copied and revealed but isn't counted or changed.
    for (const ItemSummary& item : items) {
        if (item.id) ids.append(*item.id);
        files.append(absolute(workspace, item.mdPath));
        if (!item.itemType) continue;
        typed.append(&item);
        typedPaths.append(item.mdPath);
        // One core call per item.
        if (!itemIsApproved(item)) ++unapproved;
        if (*item.itemType == ItemType::bug) {
            bugPaths.append(item.mdPath);
            if (!isVerifiedBug(item)) ++unverified;
        }
    }
    // With 5 typed items of which 2 are unapproved, 3 are approved: the titles offer to approve 2
    // items and to withdraw approval for 3.
    const qsizetype approved = typedPaths.size() - unapproved;
    const qsizetype verified = bugPaths.size() - unverified;

    QList<MenuEntry> menu;
    // The title counts the items not yet approved, while the action passes all typed paths. At a
    // count of 0 the entry stays in its place, disabled.
    menu.append({MenuEntry::Kind::action, QStringLiteral("Approve %1 for Implementation").arg(countedNoun(unapproved, QStringLiteral("Item"))),
                 unapproved > 0, {},
                 onWorkspace(workspace, [typedPaths](Workspace& w) { w.setApproved(typedPaths, true); }), {}});
    menu.append({MenuEntry::Kind::action, QStringLiteral("Withdraw Approval for %1").arg(countedNoun(approved, QStringLiteral("Item"))),
                 approved > 0, {},
                 onWorkspace(workspace, [typedPaths](Workspace& w) { w.setApproved(typedPaths, false); }), {}});
    // A selection without bugs gets neither verification entry, rather than two disabled ones.
    if (!bugPaths.isEmpty()) {
        menu.append({MenuEntry::Kind::action, QStringLiteral("Mark %1 as Verified").arg(countedNoun(unverified, QStringLiteral("Bug"))),
                     unverified > 0, {},
                     onWorkspace(workspace, [bugPaths](Workspace& w) { w.setVerified(bugPaths, true); }), {}});
        menu.append({MenuEntry::Kind::action, QStringLiteral("Mark %1 as Not Verified").arg(countedNoun(verified, QStringLiteral("Bug"))),
                     verified > 0, {},
                     onWorkspace(workspace, [bugPaths](Workspace& w) { w.setVerified(bugPaths, false); }), {}});
    }
    menu.append(choices(
        QStringLiteral("Priority"), toStringList(priorities()),
        [&](const QString& value) {
            // std::all_of is true for an empty list, so without the first test a wholly untyped
            // selection would have every priority checked. A priority is checked only when all
            // typed items share it; two items that differ leave none checked.
            return !typed.isEmpty() &&
                   std::all_of(typed.begin(), typed.end(), [&](const ItemSummary* item) { return item->priority == value; });
        },
        [&](const QString& value) {
            return onWorkspace(workspace, [typedPaths, value](Workspace& w) { w.setPriority(typedPaths, value); });
        },
        !typed.isEmpty()));
    menu.append(MenuEntry::divider());
    // The text is joined now, one id a line; items without an id add no blank line.
    menu.append({MenuEntry::Kind::action, QStringLiteral("Copy IDs"), !ids.isEmpty(), {},
                 [text = ids.join(QLatin1Char('\n'))] { desktopHooks().copyText(text); }, {}});
    menu.append({MenuEntry::Kind::action, revealInFileManagerTitle, true, {}, [files] { desktopHooks().reveal(files); }, {}});
    return menu;
}

}  // namespace agendo::ui
