/*
 * Fills a window's action catalogue with commands, each pairing a handler that calls into the
 * model with, for most of them, a rule that decides when the command is enabled. Handlers and
 * rules share the one workspace taken from the catalogue and ask it afresh on each call, so no
 * selection or folder state is kept here. A rule and its handler run at different times, which is
 * why several handlers look up again what their rule has already tested.
 */
#include "window/workspace_commands.h"

#include "model/document.h"
#include "model/item_attachments.h"
#include "model/item_creation.h"
#include "model/item_moves.h"
#include "model/plans_migration.h"
#include "model/workspace.h"
#include "window/window_actions.h"

namespace agendo::ui {
namespace {

// False in three cases: no folder is selected, the lookup finds no node for the selected path, or
// the node is not marked as Agendo.
bool isSelectedFolderAgendo(const Workspace& workspace)
{
    const FolderNode* folder = workspace.selectedFolder() ? workspace.folder(workspace.selectedFolder()) : nullptr;
    return folder && folder->isAgendo;
}

// Editable and written to disk already.
bool canChangeSelected(const ActionState& state)
{
    // The order matters: the document is dereferenced only once canEdit holds, so canEdit must
    // imply that there is a document.
    return state.canEdit && !state.document->isPendingNewFile();
}

}  // namespace

void addWorkspaceCommands(WindowActions& actions)
{
    // Lambdas capturing this reference refer to the Workspace itself, not to a local, so they
    // outlive this function but must not outlive the workspace.
    Workspace& workspace = actions.workspace();
    const ActionRule hasAgendoFolder{[&workspace](const ActionState&) { return !workspace.agendoFolders().isEmpty(); }};
    const ActionRule agendoFolderSelected{[&workspace](const ActionState&) { return isSelectedFolderAgendo(workspace); }};

    actions.add(QStringLiteral("newDocument"), QStringLiteral("New Item\u2026"), QKeySequence(QStringLiteral("Ctrl+N")),
                [&workspace] { newItem(workspace, std::nullopt, std::nullopt); });
    const std::pair<const char*, ItemType> typed[] = {
        {"Feature", ItemType::feature}, {"Bug", ItemType::bug}, {"Task", ItemType::task}};
    // "Bug" gives the action newBug, titled "New Bug…", on Ctrl+Shift+B. The shortcut takes the
    // noun's first letter, so a new noun needs one that is still free: A and R are used below. The
    // type is captured by value because the array is gone when the handler runs.
    for (const auto& [noun, type] : typed) {
        const QString name = QString::fromLatin1(noun);
        actions.add(QStringLiteral("new") + name, QStringLiteral("New %1\u2026").arg(name),
                    QKeySequence(QStringLiteral("Ctrl+Shift+") + name.front()),
                    [&workspace, type] { newItem(workspace, type, std::nullopt); }, hasAgendoFolder);
    }
    actions.add(QStringLiteral("newAgendoFolder"), QStringLiteral("New Agendo Folder\u2026"),
                QKeySequence(QStringLiteral("Ctrl+Alt+N")), [&workspace] { newFolder(workspace, std::nullopt); });

    actions.add(QStringLiteral("attachFiles"), QStringLiteral("Attach Files\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+A")),
                [&workspace] {
                    if (Document* document = workspace.selected()) pickAttachments(workspace, *document);
                },
                {canChangeSelected});
    actions.add(QStringLiteral("convertToItemFolder"), QStringLiteral("Convert to Item Folder"), {},
                [&workspace] {
                    if (Document* document = workspace.selected()) convertToFolder(workspace, document->path());
                },
                {[&workspace](const ActionState& state) {
                    // canChangeSelected comes first, as it also guards the document used after it.
                    return canChangeSelected(state) && !workspace.isFolderItem(state.document->path());
                }});
    actions.add(QStringLiteral("assignMissingIDs"), QStringLiteral("Assign Missing IDs in Folder"), {},
                [&workspace] {
                    // The path is copied out, so it stays valid if the selection changes during
                    // the call. Only a selection is checked here; that it is an Agendo folder
                    // rests on the rule.
                    if (const std::optional<QString> folder = workspace.selectedFolder()) {
                        assignMissingIDs(workspace, *folder, false);
                    }
                },
                agendoFolderSelected);
    actions.add(QStringLiteral("updateAgentInstructions"), QStringLiteral("Update Agent Instructions in Folder"), {},
                [&workspace] {
                    if (const std::optional<QString> folder = workspace.selectedFolder()) {
                        writeInstructions(workspace, *folder);
                    }
                },
                agendoFolderSelected);
    actions.add(QStringLiteral("fixDuplicateIDs"), QStringLiteral("Fix Duplicate IDs"), {},
                [&workspace] { fixDuplicates(workspace); },
                {[&workspace](const ActionState&) { return !workspace.duplicates().isEmpty(); }});
    // The fixed title is empty because the rule supplies one, which names spec.md only while
    // setupNeedsSpec holds.
    actions.add(QStringLiteral("setUpRepo"), QString(), {}, [&workspace] { workspace.initialize(std::nullopt); },
                {.enabled = [&workspace](const ActionState&) {
                     return workspace.needsSetUp();
                 },
                 .title = [&workspace](const ActionState&) {
                     return workspace.setupNeedsSpec() ? QStringLiteral("Set Up Repo (spec.md and plans)")
                                                       : QStringLiteral("Set Up Repo (plans)");
                 }});
    actions.add(QStringLiteral("newSpec"), QStringLiteral("New spec.md"), {}, [&workspace] { workspace.newSpec(std::nullopt); },
                {[&workspace](const ActionState&) { return workspace.setupNeedsSpec(); }});
    actions.add(QStringLiteral("migratePlans"), QStringLiteral("Move plans to .plans"), {},
                [&workspace] {
                    // Found again when triggered, so the move uses the folder's current path, not
                    // the one seen at validation.
                    if (const std::optional<FolderNode> legacy = legacyPlansFolder(workspace)) {
                        migratePlans(workspace, legacy->relPath);
                    }
                },
                {[&workspace](const ActionState&) { return legacyPlansFolder(workspace).has_value(); }});
    // Has no rule, so it does not depend on a selection or a folder.
    actions.add(QStringLiteral("rescanRepo"), QStringLiteral("Rescan Repo"), QKeySequence(QStringLiteral("Ctrl+Shift+R")),
                [&workspace] {
                    workspace.reconcileTabs();
                    workspace.refresh();
                });
}

}  // namespace agendo::ui
