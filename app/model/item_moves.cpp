#include "model/item_moves.h"

#include "agendo_core_wrappers.h"
#include "bridge/main_thread.h"
#include "model/dialogs.h"
#include "model/reported_call.h"
#include "model/disk_file.h"
#include "model/document.h"
#include "model/workspace.h"

#include <QPointer>
#include <QTimer>
#include <QThreadPool>

namespace agendo::ui {
namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

// The core rewrote the item's file and it now lives at `newPath`: the tab
// follows and shows the new text. A document with edits the save could not
// write keeps them and only follows.
void showRewrittenFile(Workspace& workspace, Document& document, const QString& newPath)
{
    std::optional<DiskText> text = readDiskText(workspace.repoFile(newPath));
    if (!text) return;
    document.relocate(newPath);
    if (!document.isDirty()) document.reload(*text);
}

// A failed save stops here: the core would rewrite the file under the
// unsaved edits, and reloading it would lose them.
std::optional<QString> convertWithDocument(Workspace& workspace, const QString& mdPath, Document* document)
{
    if (!saveIfDirty(document)) return std::nullopt;
    const std::optional<ItemSummary> converted =
        reportedCall(workspace, [&] { return workspace.repo()->convertToFolder(mdPath); });
    if (!converted) return std::nullopt;
    if (document) showRewrittenFile(workspace, *document, converted->mdPath);
    workspace.loadItems();
    workspace.reloadDuplicates();
    return converted->mdPath;
}

// Tabs of the files the core gave ids show the new text, unless the user has edits of their own.
void reloadTabsOf(Workspace& workspace, const QList<QString>& changed)
{
    for (const QString& path : changed) {
        Document* document = workspace.documentFor(path);
        if (!document || document->inReview() || document->isDirty()) continue;
        if (std::optional<DiskText> text = readDiskText(workspace.repoFile(path))) document->reload(*text);
    }
    workspace.reloadDuplicates();
}

}  // namespace

bool saveIfDirty(Document* document)
{
    return !document || !document->isDirty() || document->save();
}

std::optional<QString> movedPath(const QString& path, const QString& oldFolder, const QString& newFolder)
{
    const QString prefix = oldFolder + u'/';
    if (!path.startsWith(prefix)) return std::nullopt;
    return newFolder + u'/' + path.mid(prefix.size());
}

void saveTabsUnder(Workspace& workspace, const QString& folder)
{
    for (Document* document : workspace.tabs()) {
        if (document->isDirty() && movedPath(document->path(), folder, folder)) document->save();
    }
}

void relocateTabsUnder(Workspace& workspace, const QString& oldFolder, const QString& newFolder)
{
    for (Document* document : workspace.tabs()) {
        const std::optional<QString> moved = movedPath(document->path(), oldFolder, newFolder);
        if (moved) document->relocate(*moved);
    }
}

bool offerConversion(Workspace& workspace, Document& document, const QString& reason)
{
    Alert alert;
    alert.message = QStringLiteral("Convert %1 to an item folder?").arg(quoted(document.title()));
    alert.informativeText =
        reason + QStringLiteral(" The file moves to <ID>-<title>/README.md and relative links are updated.");
    alert.buttons = {QStringLiteral("Convert"), QStringLiteral("Cancel")};
    if (workspace.dialogs().runAlert(alert) != 0) return false;
    return convertWithDocument(workspace, document.path(), &document).has_value();
}

std::optional<QString> convertToFolder(Workspace& workspace, const QString& mdPath)
{
    return convertWithDocument(workspace, mdPath, workspace.documentFor(mdPath));
}

void moveItem(Workspace& workspace, const QString& mdPath, const QString& folder)
{
    Document* document = workspace.documentFor(mdPath);
    saveIfDirty(document);
    const std::optional<ItemSummary> moved =
        reportedCall(workspace, [&] { return workspace.repo()->moveItem(mdPath, folder); });
    if (!moved || moved->mdPath == mdPath) return;
    if (document) document->relocate(moved->mdPath);
    workspace.refresh();
    emit workspace.flash(QStringLiteral("Moved %1 to %2.").arg(moved->id.value_or(moved->title), quoted(folder)));
}

// As for the conversion, a failed save stops here.
void renumber(Workspace& workspace, const QString& mdPath)
{
    Document* document = workspace.documentFor(mdPath);
    if (!saveIfDirty(document)) return;
    const std::optional<ItemSummary> renumbered =
        reportedCall(workspace, [&] { return workspace.repo()->renumber(mdPath); });
    if (!renumbered) return;
    if (document) showRewrittenFile(workspace, *document, renumbered->mdPath);
    workspace.refresh();
    emit workspace.flash(QStringLiteral("New id: %1.").arg(renumbered->id.value_or(QStringLiteral("?"))));
}

// The core lists each id's paths oldest first, so the oldest item keeps it.
// Each renumbering asks for a refresh; refreshes asked for while one runs
// are made once, after it.
void fixDuplicates(Workspace& workspace)
{
    const QList<DuplicateId> duplicates = workspace.duplicates();
    for (const DuplicateId& duplicate : duplicates) {
        for (qsizetype index = 1; index < duplicate.mdPaths.size(); ++index) {
            renumber(workspace, duplicate.mdPaths[index]);
        }
    }
    workspace.reloadDuplicates();
}

// The item list is not reloaded here: the watcher brings the change.
qsizetype assignMissingIDs(Workspace& workspace, const QString& folder, bool quiet)
{
    saveTabsUnder(workspace, folder);
    const QList<QString> changed =
        reportedCall(workspace, [&] { return workspace.repo()->assignMissingIds(folder); }).value_or(QList<QString>());
    if (changed.isEmpty()) {
        if (!quiet) emit workspace.flash(QStringLiteral("Every item already has an id."));
        return 0;
    }
    reloadTabsOf(workspace, changed);
    if (!quiet) {
        const qsizetype count = changed.size();
        emit workspace.flash(QStringLiteral("Assigned ids to %1 item%2.").arg(count).arg(count == 1 ? "" : "s"));
    }
    return changed.size();
}

namespace {

// Files open in a tab are completed in their own text: a save there must
// never meet the worker's write as a change made by another app. Only the
// files the worker would complete are: AGENTS.md or an attachment open
// beside the items is no item of the folder.
QList<QString> completeOpenItemsUnder(Workspace& workspace, const QString& folder)
{
    QList<QString> open;
    for (Document* document : workspace.tabs()) {
        if (movedPath(document->path(), folder, folder)) open.append(document->path());
    }
    if (open.isEmpty()) return open;
    const QList<QString> items =
        reportedCall(workspace, [&] { return workspace.repo()->itemsAmong(folder, open); }).value_or(QList<QString>());
    for (const QString& path : items) {
        // Each save may ask in a nested event loop, where a tab may close.
        Document* document = workspace.documentFor(path);
        if (!document || document->inReview()) continue;
        const std::optional<QString> completed =
            reportedCall(workspace, [&] { return workspace.repo()->completeFrontMatterInText(path, document->text()); })
                .value_or(std::nullopt);
        if (!completed) continue;
        document->applyEdit(*completed, QStringLiteral("Assign ID"));
        document->save();
    }
    return open;
}

}  // namespace

// A folder of thousands of items without ids takes seconds to write: that happens on a worker,
// and the folder's items are read again once they have their ids.
void assignMissingIDsQuietlyInBackground(Workspace& workspace, const QString& folder)
{
    // On the next turn, so that a tab opened by the click that chose the folder counts as open.
    QTimer::singleShot(0, &workspace, [self = &workspace, folder] {
        const QList<QString> open = completeOpenItemsUnder(*self, folder);
        QThreadPool::globalInstance()->start([repo = self->repo(), self = QPointer<Workspace>(self), folder, open] {
            QList<QString> changed;
            std::optional<AgendoError> error;
            try {
                changed = repo->assignMissingIdsExcept(folder, open);
            } catch (const AgendoError& failure) {
                error = failure;
            }
            postToMainThread(self, [changed = std::move(changed), error = std::move(error), folder](Workspace& workspace) {
                if (error) workspace.report(*error);
                if (changed.isEmpty()) return;
                reloadTabsOf(workspace, changed);
                if (workspace.selectedFolder() == folder) workspace.loadItems();
            });
        });
    });
}

void writeInstructions(Workspace& workspace, const QString& folder)
{
    const std::optional<bool> written = reportedCall(workspace, [&] { return workspace.writeInstructions(folder); });
    if (!written) return;
    // An open AGENTS.md in a review keeps its text; a failed save has told the user itself.
    if (!*written) {
        emit workspace.beep();
        return;
    }
    workspace.refresh();
    emit workspace.flash(QStringLiteral("Updated AGENTS.md and CLAUDE.md in %1.").arg(quoted(folder)));
}

void moveFolder(Workspace& workspace, const QString& folder, const std::optional<QString>& parent)
{
    if (parent == folder) return;
    saveTabsUnder(workspace, folder);
    const std::optional<FolderNode> moved =
        reportedCall(workspace, [&] { return workspace.repo()->moveFolder(folder, parent); });
    if (!moved || moved->relPath == folder) return;
    relocateTabsUnder(workspace, folder, moved->relPath);
    workspace.refresh();
    workspace.setSelectedFolder(moved->relPath);
    emit workspace.flash(QStringLiteral("Moved %1 to %2.").arg(quoted(folder), quoted(moved->relPath)));
}

void adoptFolder(Workspace& workspace, const QString& folder)
{
    std::optional<QString> parent;
    QString name = folder.section(u'/', -1);
    if (const FolderNode* known = workspace.folder(folder)) {
        parent = known->parent;
        name = known->name;
    }
    const std::optional<FolderNode> adopted =
        reportedCall(workspace, [&] { return workspace.repo()->createFolder(parent, name, std::nullopt); });
    if (!adopted) return;
    workspace.refresh();
    workspace.setSelectedFolder(adopted->relPath);
}

}  // namespace agendo::ui
