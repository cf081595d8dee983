// The commands on the selected document and the selected items: saving,
// closing, approval, verification, export and the favourite toggle.
#include "model/document.h"
#include "model/repo_lists.h"
#include "model/workspace.h"
#include "window/window_actions.h"
#include "window/workspace_commands.h"
#include "window/workspace_window_controller.h"
#include "kit/desktop_hooks.h"


namespace agendo::ui {
namespace {

bool hasItemType(const Document& document)
{
    return document.info().itemType.has_value();
}

bool isApproved(const Document* document)
{
    // No document counts as not approved, so the title then offers approval.
    return document && document->info().approved == true;
}

QString approvalTitle(const ActionState& state)
{
    // Several selected items take precedence over the open document, in the same order as
    // toggleApproval(), so the title names what the command will change.
    if (state.bulk) {
        const qsizetype count = state.bulk->paths.size();
        return state.bulk->approve ? QStringLiteral("Approve %1 Items for Implementation").arg(count)
                                   : QStringLiteral("Withdraw Approval for %1 Items").arg(count);
    }
    return isApproved(state.document) ? QStringLiteral("Withdraw Approval") : QStringLiteral("Approve for Implementation");
}

QString verificationTitle(const ActionState& state)
{
    if (!state.verification) return QStringLiteral("Mark as Verified");
    const qsizetype count = state.verification->paths.size();
    // A single path gets the title without a number: one bug reads "Mark as Verified", three read
    // "Mark 3 Bugs as Verified".
    if (count >= 2) {
        return state.verification->verify ? QStringLiteral("Mark %1 Bugs as Verified").arg(count)
                                          : QStringLiteral("Mark %1 Bugs as Not Verified").arg(count);
    }
    return state.verification->verify ? QStringLiteral("Mark as Verified") : QStringLiteral("Mark as Not Verified");
}

}  // namespace

// Decides whether the approval command is enabled. A bulk target is enough by itself; otherwise
// the document must be editable, have an item type and not be a pending new file. The document is
// dereferenced after canEdit alone, so whoever fills ActionState must set canEdit only together
// with a document.
bool canApprove(const ActionState& state)
{
    if (state.bulk) return true;
    return state.canEdit && hasItemType(*state.document) && !state.document->isPendingNewFile();
}

// Works from one ActionState taken at the start, so the target and the direction belong together.
// A bulk target brings its own direction in approve, while a single document gets the opposite of
// its present approval. With neither, it beeps and changes nothing.
void toggleApproval(WindowActions& actions)
{
    const ActionState state = actions.state();
    Workspace& workspace = actions.workspace();
    if (state.bulk) {
        workspace.setApproved(state.bulk->paths, state.bulk->approve);
    } else if (state.document && !state.document->isPendingNewFile() && hasItemType(*state.document)) {
        workspace.setApproved(state.document->path(), !isApproved(state.document));
    } else {
        desktopHooks().beep();
    }
}

// The direction is not worked out here: the target already says whether its paths are to be marked
// or unmarked, and verificationTitle() reads the same field. Without a target it beeps.
void toggleVerified(WindowActions& actions)
{
    if (const std::optional<VerificationTarget> target = actions.state().verification) {
        actions.workspace().setVerified(target->paths, target->verify);
    } else {
        desktopHooks().beep();
    }
}

// Registers the workspace commands first, then those on documents and items. The handlers keep
// references to the actions, the window and its repo lists, so all three must outlive the
// registered actions.
void addDocumentActions(WindowActions& actions)
{
    addWorkspaceCommands(actions);
    Workspace& workspace = actions.workspace();
    WorkspaceWindowController& window = actions.controller();
    const ActionRule hasDocument{[](const ActionState& state) { return state.document != nullptr; }};

    actions.add(QStringLiteral("exportPDF"), QStringLiteral("Export as PDF\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+E")),
                [&actions] { actions.hooks().exportPDF(); },
                {[&actions](const ActionState& state) {
                    // The hook is looked up at each validation, so one set after registration
                    // still enables the command. While it is empty the command stays disabled,
                    // which keeps the handler from calling an empty function.
                    return actions.hooks().exportPDF && state.document && !state.document->isPendingNewFile();
                }});
    actions.add(QStringLiteral("saveDocument"), QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S")),
                [&window] {
                    // The selected document is fetched when the command runs, not when it is
                    // registered, so the handler follows tab changes. The title is updated even if
                    // there was nothing to save.
                    if (Document* document = window.selectedDocument()) document->save(SavePurpose::asked);
                    window.updateTitle();
                },
                hasDocument);
    // With no tab left, Ctrl+W closes the window, as editors and browsers on Linux do.
    actions.add(QStringLiteral("closeTab"), QStringLiteral("Close Tab"), QKeySequence(QStringLiteral("Ctrl+W")),
                [&window] {
                    if (Document* document = window.selectedDocument()) {
                        window.workspace().close(*document);
                    } else {
                        window.close();
                    }
                });

    RepoLists& lists = window.repoLists();
    // Copied into the handler and the title rule by value, as this local is gone by the time they
    // run.
    const QString root = workspace.rootPath();
    actions.add(QStringLiteral("toggleFavoriteRepo"), QStringLiteral("Add Repo to Favorites"),
                QKeySequence(QStringLiteral("Ctrl+D")),
                [&lists, root] {
                    // The title rule makes the same membership test, so "Remove Repo from
                    // Favorites" shows exactly when this branch would remove it.
                    if (lists.favorites().contains(root)) {
                        lists.removeFavorite(root);
                    } else {
                        lists.addFavorite(root);
                    }
                },
                {.title = [&lists, root](const ActionState&) {
                    return lists.favorites().contains(root) ? QStringLiteral("Remove Repo from Favorites")
                                                            : QStringLiteral("Add Repo to Favorites");
                }});

    // The title given here is the one registered; approvalTitle supplies the one that fits the
    // current state, such as "Approve 500 Items for Implementation".
    actions.add(QStringLiteral("toggleApproval"), QStringLiteral("Approve for Implementation"),
                QKeySequence(QStringLiteral("Ctrl+Alt+A")), [&actions] { toggleApproval(actions); },
                {.enabled = canApprove, .title = approvalTitle});
    // Enabled by the presence of a target alone, the same test that toggleVerified() makes before
    // it acts.
    actions.add(QStringLiteral("toggleVerified"), QStringLiteral("Mark as Verified"), QKeySequence(QStringLiteral("Ctrl+Alt+V")),
                [&actions] { toggleVerified(actions); },
                {.enabled = [](const ActionState& state) { return state.verification.has_value(); },
                 .title = verificationTitle});
}

}  // namespace agendo::ui
