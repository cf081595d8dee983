/*
 * Keeps the state of one open repository and tells listeners when it changes. Pool threads read
 * the disk and post what they found back to the main thread, where it is compared with the current
 * state and applied. Because results can arrive late, refreshes, item listings, text filtering and
 * duplicate reads carry numbers that show whether a newer one has overtaken them. A refresh goes
 * from refresh through startRefresh to applyRefresh, which updates folders and specs first, then
 * selection and items, then duplicates. New items lead on to a new filtered list.
 */
#include "model/workspace.h"

#include "agendo_core_wrappers.h"
#include "model/app_settings.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/item_moves.h"
#include "model/item_text_filter.h"
#include "model/workspace_window.h"
#include "bridge/main_thread.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace agendo::ui {

std::unique_ptr<Workspace> Workspace::open(const QString& root, WorkspaceContext context)
{
    return open(AgendoRepo::open(root), context);
}

std::unique_ptr<Workspace> Workspace::open(std::shared_ptr<AgendoRepo> repo, WorkspaceContext context)
{
    std::unique_ptr<Workspace> workspace(new Workspace(std::move(repo), context));
    // Only starts the first read: the caller gets a workspace whose folders are still empty, and
    // scanned is sent once the result has been applied.
    workspace->refresh();
    workspace->watcher_.start();
    return workspace;
}

// Members are initialised in the order the class declares them: rootPath_ needs repo_ before it,
// and watcher_ and assistantHandle_ need rootPath_.
Workspace::Workspace(std::shared_ptr<AgendoRepo> repo, WorkspaceContext context)
    : repo_(std::move(repo)),
      context_(context),
      rootPath_(repo_->root()),
      watcher_(rootPath_, this, [this] { repoChanged(); }),
      assistantHandle_(rootPath_)
{
    setItemFilter(repoFilter(rootPath_));
    connect(&context_.settings, &AppSettings::showOtherFoldersChanged, this, &Workspace::visibleFoldersChanged);
}

Workspace::~Workspace() = default;

Dialogs& Workspace::dialogs() const
{
    return window_ ? window_->dialogs() : context_.dialogs;
}

std::filesystem::path Workspace::absolutePath(const QString& relPath) const
{
    return std::filesystem::path(rootPath_.toStdString()) / relPath.toStdString();
}

RepoFile Workspace::repoFile(const QString& relPath) const
{
    return {rootPath_.toStdString(), relPath.toStdString()};
}

const FolderNode* Workspace::folder(const std::optional<QString>& relPath) const
{
    return findFolder(folders_, relPath);
}

QList<FolderNode> Workspace::agendoFolders() const
{
    QList<FolderNode> agendo;
    std::copy_if(folders_.begin(), folders_.end(), std::back_inserter(agendo),
                 [](const FolderNode& folder) { return folder.isAgendo; });
    return agendo;
}

// Ancestors are shown so that a nested agendo folder keeps its place in the tree: for work/bugs
// the walk adds work and stops when no parent is found. Filtering folders_ at the end, rather than
// listing the set, keeps the scan's order.
QList<FolderNode> Workspace::visibleFolders() const
{
    if (context_.settings.showOtherFolders()) return folders_;
    QSet<QString> shown;
    for (const FolderNode& agendo : agendoFolders()) {
        shown.insert(agendo.relPath);
        for (const FolderNode* up = folder(agendo.parent); up; up = folder(up->parent)) shown.insert(up->relPath);
    }
    QList<FolderNode> visible;
    std::copy_if(folders_.begin(), folders_.end(), std::back_inserter(visible),
                 [&](const FolderNode& folder) { return shown.contains(folder.relPath); });
    return visible;
}

QList<ItemSummary> Workspace::statusFilteredItems() const
{
    if (itemFilter_ == ItemFilter::all) return items_;
    // Past the check above, a filter other than done keeps the unfinished items.
    const bool finished = itemFilter_ == ItemFilter::done;
    QList<ItemSummary> kept;
    std::copy_if(items_.begin(), items_.end(), std::back_inserter(kept),
                 [&](const ItemSummary& item) { return itemIsFinished(item) == finished; });
    return kept;
}

void Workspace::updateFilteredItems()
{
    // Counted up even when no worker is needed, so that an earlier one can't overwrite the result.
    // If filtering 4 is running and the text is cleared, the full list is applied as 5, and result
    // 4 is dropped when it arrives.
    const quint64 generation = ++filterGeneration_;
    QList<ItemSummary> candidates = statusFilteredItems();
    if (itemFilterQuery(filterText_).isEmpty()) {
        appliedFilterGeneration_ = generation;
        filteredItems_ = std::move(candidates);
        emit filteredItemsChanged();
        return;
    }
    // The task works on copies and holds only a QPointer, since the workspace may be destroyed
    // while it runs.
    QThreadPool::globalInstance()->start([self = QPointer<Workspace>(this), candidates = std::move(candidates),
                                          query = filterText_, root = rootPath_.toStdString(), generation] {
        QList<ItemSummary> kept = filterItemsByText(candidates, query, root);
        postToMainThread(self, [kept = std::move(kept), generation](Workspace& workspace) {
            if (generation != workspace.filterGeneration_) return;
            workspace.appliedFilterGeneration_ = generation;
            workspace.filteredItems_ = kept;
            emit workspace.filteredItemsChanged();
        });
    });
}

// An item that can't be read counts as not being a folder item; the error doesn't reach the
// caller.
bool Workspace::isFolderItem(const QString& mdPath) const
{
    try {
        return repo_->item(mdPath).itemDir.has_value();
    } catch (const AgendoError&) {
        return false;
    }
}

void Workspace::setSelectedFolder(const std::optional<QString>& relPath)
{
    selectFolder(relPath, std::nullopt);
}

// Missing ids are assigned only when the selection moves to an agendo folder,
// never on a plain refresh of the same selection.
void Workspace::selectFolder(const std::optional<QString>& relPath, const std::optional<FolderItems>& prefetched)
{
    // Choosing the current folder again does nothing, not even a reload.
    if (relPath == selectedFolder_) return;
    selectedFolder_ = relPath;
    emit selectedFolderChanged();
    // The selected paths belong to the folder just left, so they go before the new items come in.
    setSelectedItemPaths({});
    const FolderNode* selected = folder(selectedFolder_);
    if (!selected || !selected->isAgendo) {
        // Outdates a listing or refresh still under way, so that its items can't fill the list
        // emptied here.
        ++itemsGeneration_;
        setItems({});
        return;
    }
    // Items read along with a refresh save a second read, but only if they belong to this very
    // folder.
    if (prefetched && prefetched->folder == selected->relPath) {
        ++itemsGeneration_;
        applyItems(*prefetched);
    } else {
        loadItems();
    }
    if (context_.settings.autoAssignIDs()) assignMissingIDsQuietlyInBackground(*this, selected->relPath);
}

void Workspace::setSelectedItemPaths(const QSet<QString>& paths)
{
    if (paths == selectedItemPaths_) return;
    selectedItemPaths_ = paths;
    emit selectedItemPathsChanged();
}

void Workspace::setFilterText(const QString& text)
{
    if (text == filterText_) return;
    filterText_ = text;
    emit filterTextChanged();
    updateFilteredItems();
}

void Workspace::setItemFilter(ItemFilter filter)
{
    if (filter == itemFilter_) return;
    itemFilter_ = filter;
    try {
        setRepoFilter(rootPath_, filter);
    } catch (const AgendoError&) {
        // The filter still applies to this window.
    }
    emit itemFilterChanged();
    updateFilteredItems();
}

void Workspace::bumpAttachmentsVersion()
{
    ++attachmentsVersion_;
    emit attachmentsVersionChanged();
}

void Workspace::reloadDuplicates()
{
    const quint64 number = ++duplicatesReadsStarted_;
    QThreadPool::globalInstance()->start([repo = repo_, self = QPointer<Workspace>(this), number] {
        QList<DuplicateId> duplicates = repo->duplicateIds();
        postToMainThread(self, [duplicates = std::move(duplicates), number](Workspace& workspace) {
            workspace.applyDuplicates(duplicates, number);
        });
    });
}

void Workspace::applyDuplicates(const QList<DuplicateId>& duplicates, quint64 readNumber)
{
    // Refreshes and reloadDuplicates draw from the same counter, so the read that started last
    // wins: once read 3 has been applied, a late read 2 is ignored.
    if (readNumber < duplicatesReadApplied_) return;
    duplicatesReadApplied_ = readNumber;
    if (duplicates == duplicates_) return;
    duplicates_ = duplicates;
    emit duplicatesChanged();
}

void Workspace::repoChanged()
{
    // Runs on each notice, even when the refresh below is only folded into a later one.
    reconcileTabs();
    refresh();
}

void Workspace::stopWatching()
{
    watcher_.stop();
}

// Runs one refresh at a time. If request 5 is running when 6 and 7 come in, a single further
// refresh answers both. Callers can hand the returned number to hasRefreshed to learn whether a
// read begun after their request has been applied.
quint64 Workspace::refresh()
{
    const quint64 request = ++refreshRequests_;
    if (refreshRunning_) refreshAgain_ = true;
    else startRefresh();
    return request;
}

void Workspace::startRefresh()
{
    refreshRunning_ = true;
    const std::optional<QString> selection = selectedFolder_;
    // Outdates item listings already under way, as this refresh reads the items itself. A listing
    // started later takes a higher number, and applyRefresh notices that.
    const quint64 generation = ++itemsGeneration_;
    const quint64 number = ++duplicatesReadsStarted_;
    // Noted before the read begins: a request made after this point may concern a change the read
    // misses, so this refresh can't answer it.
    const quint64 requests = refreshRequests_;
    QThreadPool::globalInstance()->start([repo = repo_, self = QPointer<Workspace>(this), selection, generation, number,
                                          requests, hook = beforeRefreshRead_] {
        if (hook) hook();
        RepoSnapshot snapshot = readRepoSnapshot(*repo, selection);
        postToMainThread(self, [snapshot = std::move(snapshot), selection, generation, number,
                                requests](Workspace& workspace) {
            workspace.applyRefresh(snapshot, selection, generation, number, requests);
        });
    });
}

void Workspace::applyRefresh(const RepoSnapshot& snapshot, const std::optional<QString>& selectionAtStart,
                             quint64 itemsGenerationAtStart, quint64 duplicatesReadNumber, quint64 requestsAtStart)
{
    // What the upkeep wrote is read again before anything is shown, so the
    // folders show the files as it left them; once only, so that a file it
    // can't settle makes no endless round.
    if (bringInstructionsUpToDate(snapshot) && !rereadAfterUpkeep_) {
        rereadAfterUpkeep_ = true;
        // Called directly because refreshRunning_ is still true, and refresh() would only mark
        // another round. Requests made meanwhile go on being folded.
        startRefresh();
        return;
    }
    rereadAfterUpkeep_ = false;
    const bool first = !scanned_;
    scanned_ = true;
    // The folders are replaced before the selection is handled, because folder() and selectFolder
    // look the selection up in them.
    if (snapshot.scan.folders != folders_) {
        folders_ = snapshot.scan.folders;
        emit foldersChanged();
        emit visibleFoldersChanged();
    }
    if (snapshot.scan.specs != specs_) {
        specs_ = snapshot.scan.specs;
        emit specsChanged();
    }
    // False if the items were set or requested anew since this refresh started. If it began as 7
    // and the user went to another agendo folder and back, the counter stands at 9: the selection
    // looks unchanged, yet the snapshot's items may be older than those shown, so they are read
    // again.
    const bool itemsAreNewest = itemsGeneration_ == itemsGenerationAtStart;
    bool answers = true;
    if (selectedFolder_ != selectionAtStart) {
        // The user moved the selection meanwhile: the snapshot's choice is stale.
        if (folder(selectedFolder_)) {
            // The snapshot holds items for its own choice of folder, not for the one the user has
            // moved to.
            loadItems();
        } else {
            // A selection the snapshot doesn't know: the refresh that follows reads it, and answers instead.
            refreshAgain_ = true;
            answers = false;
        }
    } else if (selectedFolder_ == snapshot.selection) {
        if (!snapshot.items) setItems({});
        else if (itemsAreNewest) applyItems(*snapshot.items);
        else loadItems();
    } else {
        // The selection is as it was at the start, but the snapshot chose differently, as on the
        // first scan or when the selected folder is gone.
        selectFolder(snapshot.selection, itemsAreNewest ? snapshot.items : std::nullopt);
    }
    applyDuplicates(snapshot.duplicates, duplicatesReadNumber);
    // Marks the requests known when the read began, not those that came in during it.
    if (answers) refreshAnswered_ = requestsAtStart;
    refreshRunning_ = false;
    if (first) emit scanned();
    emit refreshed();
    if (refreshAgain_) {
        refreshAgain_ = false;
        startRefresh();
    }
}

void Workspace::loadItems()
{
    // Taken before the folder is checked, so an older listing is dropped even when there is
    // nothing to read.
    const quint64 generation = ++itemsGeneration_;
    const FolderNode* selected = folder(selectedFolder_);
    if (!selected || !selected->isAgendo) {
        setItems({});
        emit itemsLoaded();
        return;
    }
    QThreadPool::globalInstance()->start(
        [repo = repo_, self = QPointer<Workspace>(this), folder = selected->relPath, generation] {
            FolderItems read = readFolderItems(*repo, folder);
            postToMainThread(self, [read = std::move(read), generation](Workspace& workspace) {
                // A listing overtaken by a refresh is dropped here without a signal; applyRefresh
                // then supplies the items and sends itemsLoaded.
                if (generation == workspace.itemsGeneration_ && read.folder == workspace.selectedFolder_) {
                    workspace.applyItems(read);
                }
            });
        });
}

// A failed read takes the same path as a good one: its items replace the old ones, the error is
// shown, and itemsLoaded still follows for those waiting on it.
void Workspace::applyItems(const FolderItems& read)
{
    setItems(read.items);
    if (read.error) report(*read.error);
    QSet<QString> listed;
    for (const ItemSummary& item : items_) listed.insert(item.mdPath);
    // Does nothing if the selected paths are all still listed; otherwise it keeps only those that
    // are.
    if (!listed.contains(selectedItemPaths_)) setSelectedItemPaths(selectedItemPaths_ & listed);
    emit itemsLoaded();
}

void Workspace::setItems(QList<ItemSummary> items)
{
    // An equal list ends here, so a refresh that finds nothing new neither signals nor filters
    // again.
    if (items == items_) return;
    items_ = std::move(items);
    emit itemsChanged();
    updateFilteredItems();
}

void Workspace::report(const AgendoError& error)
{
    showError(error.msg());
}

void Workspace::report(const std::exception& error)
{
    showError(QString::fromUtf8(error.what()));
}

// Only the latest message is kept; a new one replaces one not yet dismissed.
void Workspace::showError(const QString& message)
{
    lastError_ = message;
    emit lastErrorChanged();
}

void Workspace::dismissError()
{
    if (lastError_.isEmpty()) return;
    lastError_.clear();
    emit lastErrorChanged();
}

}  // namespace agendo::ui
