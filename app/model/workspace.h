// The model of one window: one repo's folders, spec files, the items of the
// selected agendo folder, the sidebar filters, the open documents (tabs) with
// the selected one, and the last error, kept in step with the disk. Refreshes
// read the repo on a worker thread and apply the result here, on the main
// thread, publishing only what changed.
#pragma once

#include "agendo_core_types.h"
#include "bridge/agendo_error.h"
#include "model/assistant_handle.h"
#include "model/disk_file.h"
#include "model/repo_reading.h"
#include "model/repo_watcher_handle.h"
#include "model/save_purpose.h"
#include "model/window_session.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace agendo::ui {

class AgendoRepo;
class AppSettings;
class Dialogs;
class Document;
class TimerClock;
class WorkspaceWindow;
struct Alert;

// What a workspace and its documents use of the application.
struct WorkspaceContext {
    AppSettings& settings;
    Dialogs& dialogs;
    TimerClock& clock;
};

class Workspace : public QObject {
    Q_OBJECT

public:
    // Opens the repo at `root` and starts the first refresh. Throws the core's
    // AgendoError when `root` is no folder or can't be resolved.
    static std::unique_ptr<Workspace> open(const QString& root, WorkspaceContext context);
    // The same over a repo the core has opened already; it never throws.
    static std::unique_ptr<Workspace> open(std::shared_ptr<AgendoRepo> repo, WorkspaceContext context);
    ~Workspace() override;

    const std::shared_ptr<AgendoRepo>& repo() const { return repo_; }
    // The canonical repo root as the core reports it.
    const QString& rootPath() const { return rootPath_; }
    std::filesystem::path absolutePath(const QString& relPath) const;
    // A file of the repo as a document reads and writes it: reached within the repo.
    RepoFile repoFile(const QString& relPath) const;
    AppSettings& settings() const { return context_.settings; }
    // The dialogs of the window showing this workspace, else the context's.
    Dialogs& dialogs() const;
    // The window showing this workspace, while one does.
    void setWindow(WorkspaceWindow* window) { window_ = window; }
    // Asks `alert` over the document's own window, raised, with the document's tab selected
    // until the answer: whatever started the save (a deactivation, an autosave, a quit), the
    // user sees what the question is about and not another window's file of the same name.
    qsizetype askAbout(Document& document, const Alert& alert);
    // `name` (a file's path or title) between quotation marks, followed by the repo's name
    // while other windows are open: how a question names a file.
    QString nameInQuestion(const QString& name) const;
    TimerClock& clock() const { return context_.clock; }

    const QList<FolderNode>& folders() const { return folders_; }
    const QList<SpecFile>& specs() const { return specs_; }
    const QList<ItemSummary>& items() const { return items_; }
    const QList<DuplicateId>& duplicates() const { return duplicates_; }
    const std::optional<QString>& selectedFolder() const { return selectedFolder_; }
    const QSet<QString>& selectedItemPaths() const { return selectedItemPaths_; }
    const QString& filterText() const { return filterText_; }
    ItemFilter itemFilter() const { return itemFilter_; }
    int attachmentsVersion() const { return attachmentsVersion_; }
    // The message of the last failed repository action the user asked for; empty when dismissed.
    const QString& lastError() const { return lastError_; }
    // The window's assistant; its core object is made on first use.
    AssistantHandle& assistantHandle() { return assistantHandle_; }

    const FolderNode* folder(const std::optional<QString>& relPath) const;
    QList<FolderNode> agendoFolders() const;
    // Every agendo folder with its ancestors, or every folder when other folders are shown.
    QList<FolderNode> visibleFolders() const;
    QList<ItemSummary> statusFilteredItems() const;
    // `statusFilteredItems` filtered by `filterText`. With a query, the files of
    // the items whose title, id and status don't match are read: 10,000 item
    // files take about 400 ms, so that runs on a worker and the list follows
    // a change of the items or the filters once it is done.
    const QList<ItemSummary>& filteredItems() const { return filteredItems_; }
    bool isFiltering() const { return filterGeneration_ != appliedFilterGeneration_; }
    bool isSpec(const QString& mdPath) const;
    const SpecFile* spec(const QString& mdPath) const;
    // The repo's own spec: the one whose folder is the repo.
    const SpecFile* rootSpec() const;
    // Until the first scan answers, the folders, specs and items are unknown
    // rather than empty: nothing that acts on a repo lacking them is offered.
    bool hasScanned() const { return scanned_; }
    // The scan found no spec of the repo's own.
    bool setupNeedsSpec() const { return scanned_ && rootSpec() == nullptr; }
    // The scan found no spec of the repo's own or no agendo folder: Set Up applies.
    bool needsSetUp() const;
    bool hasSpec(const QString& folder) const;
    // A repo without its own spec or without an agendo folder offers Set Up,
    // unless the user dismissed that for this repo.
    bool showsSetupBanner() const;
    // For good, in every window of this repo; the 200 newest dismissals are kept.
    void dismissSetupBanner();
    bool isFolderItem(const QString& mdPath) const;

    void setSelectedFolder(const std::optional<QString>& relPath);
    void setSelectedItemPaths(const QSet<QString>& paths);
    void setFilterText(const QString& text);
    // Stored for the repo when it changes; a failure to store is ignored.
    void setItemFilter(ItemFilter filter);
    void bumpAttachmentsVersion();
    // Re-reads the ids used by more than one item, on a worker; duplicatesChanged()
    // follows when the answer differs.
    void reloadDuplicates();

    // Re-reads folders, specs, instruction files, the selection, its items and
    // duplicates. A refresh asked for while one runs is made once it ends.
    // Answers the request's number: once `hasRefreshed` of it holds, what was
    // on disk when it was asked for is applied (a refresh under way when it was
    // asked for sends refreshed() first, with what it read before), but for the
    // items of a selection made while it ran, which itemsLoaded() brings.
    quint64 refresh();
    bool hasRefreshed(quint64 request) const { return refreshAnswered_ >= request; }
    // Every refresh asked for so far is applied.
    bool isRefreshed() const { return hasRefreshed(refreshRequests_); }
    // A refresh is under way; refreshed() tells when the last one asked for is applied.
    bool isRefreshing() const { return refreshRunning_; }
    // Re-reads the items of the selected folder.
    void loadItems();
    // A repo change notice, on the main thread.
    void repoChanged();
    // Change notices stop; the window is closing.
    void stopWatching();

    // Shows a failed repository action to the user.
    void report(const AgendoError& error);
    void report(const std::exception& error);
    void dismissError();

    // Tabs. A tab's identity is its document's id, which survives relocation.
    // The workspace owns the documents: removing a tab destroys its document.
    QList<Document*> tabs() const;
    std::optional<QUuid> selectedID() const { return selectedID_; }
    // A change saves the document left (if still open).
    void setSelectedID(const std::optional<QUuid>& id);
    Document* selected() const;
    // The first tab showing exactly this repo-relative path.
    Document* documentFor(const QString& path) const;
    // The repo-relative paths of the open tabs.
    QList<QString> openPaths() const;
    // The tab of the file `linkedPath` names, its symbolic links followed,
    // opened from disk (invalid UTF-8 replaced) when there is none; nothing,
    // with a beep, when the file can't be read, and with the reason as the
    // last error when it is no regular file, is too large or lies outside the repo.
    Document* open(const QString& linkedPath, bool select);
    // Inserted after the selected tab, else appended.
    Document* add(std::unique_ptr<Document> document, bool select);
    // Unsaved edits are dropped: callers save first when they must. The
    // selection moves to the tab now at that place, or the new last one.
    void removeTab(Document& document);
    // Cycles through the tabs from the selected one (the first when none).
    void selectNextTab(int step);
    // Saves a dirty document, then removes its tab; a failed save keeps the
    // tab, selects it and answers false. A document in review closes unsaved.
    bool close(Document& document);
    // Saves every dirty document not in review, in tab order; a failure
    // selects the first document that failed and answers false. A document
    // whose save is under way (asking the user) is left to it and counts as
    // not saved.
    bool saveAll(SavePurpose purpose = SavePurpose::automatic);
    // A dirty document not in review: one that saveAll would save.
    bool hasUnsavedDocuments() const;
    // A document's save is under way: it is asking the user.
    bool isSaving() const;
    // From now on saves ask the user nothing: an answer to a question still
    // open no longer counts, and a save that would have to ask fails instead,
    // leaving the disk as it is. For quitting with a question open.
    void stopSaveQuestions() { savesMayAsk_ = false; }
    bool savesMayAsk() const { return savesMayAsk_; }
    // Another part of the program wrote `path`: an open, clean document
    // takes the new text; a dirty one keeps its edits unless `askIfDirty`
    // and the user chooses to reload.
    void reloadOpenDocument(const QString& path, bool askIfDirty);
    // Checks every tab against the disk: changed files reload into clean
    // documents; a vanished file's tab follows its item's id to where it
    // moved, else closes when clean or stays with a warning when dirty.
    // Finding moved items reads the agendo folders on a worker; tabsReconciled()
    // tells when the run is over.
    void reconcileTabs();
    // Writes or upgrades the agendo folder's instruction files. An open
    // AGENTS.md or CLAUDE.md takes its new text as an edit of that document,
    // saved as the field edits are, and the files are written once it holds
    // what is on disk: the program's own write never lands behind it. False,
    // with nothing written, while such a document can't take it (in a review,
    // or left unsaved); throws the write's AgendoError.
    bool writeInstructions(const QString& folder);
    // Declares the folder's kind (AgendoRepo::setFolderKind); an open AGENTS.md
    // or CLAUDE.md of it takes the new block as an edit of its document, as
    // `writeInstructions` gives it, instead of finding its file changed behind
    // it. Throws the core's AgendoError.
    FolderNode setFolderKind(const QString& folder, FolderKind kind);
    // Runs on a refresh's worker before it reads the repo: a test acts there
    // while the refresh is under way.
    void setBeforeRefreshRead(std::function<void()> hook) { beforeRefreshRead_ = std::move(hook); }
    // Saves dirty documents for `purpose`, then describes the repo's side of the
    // window for the next launch; the window adds what its panes show.
    WindowSession sessionState(const std::optional<QString>& frame, SavePurpose purpose = SavePurpose::automatic);

    // Item field edits. An item open in a tab is changed in its document, as
    // one named undo step, and the document is saved; only items that are not
    // open are changed on disk by the core. Failures go to report(). An item
    // open in an assistant review is left alone with a beep.
    void setApproved(const QString& mdPath, bool approved);
    void setStatus(const QString& mdPath, const QString& status);
    void setPriority(const QString& mdPath, const QString& priority);
    // `key` is "implementation", "fix", "verified" or "done"; `value` as written in the file.
    void setProgressField(const QString& mdPath, const QString& key, const QString& value);
    // The bulk edits change only the listed items (bulk priority: every path
    // given), skip open documents in an assistant review, and confirm with a
    // count.
    void setApproved(const QStringList& mdPaths, bool approved);
    // Bugs only: verified, or fixed but not verified.
    void setVerified(const QStringList& mdPaths, bool verified);
    void setPriority(const QStringList& mdPaths, const QString& priority);

    // Set Up: a spec.md and a .plans agendo folder with its sub-folders in
    // `folder` (nothing: the repo), whichever is missing; the new folder is
    // selected and the new spec opened.
    void initialize(const std::optional<QString>& folder);
    // A new spec.md in `folder` (nothing: the repo), opened.
    void newSpec(const std::optional<QString>& folder);

signals:
    void foldersChanged();
    void specsChanged();
    void itemsChanged();
    void duplicatesChanged();
    void selectedFolderChanged();
    void selectedItemPathsChanged();
    void filterTextChanged();
    void itemFilterChanged();
    void visibleFoldersChanged();
    void attachmentsVersionChanged();
    void lastErrorChanged();
    void setupBannerChanged();
    // A refresh's result has been applied; `hasRefreshed` tells which requests it answers.
    void refreshed();
    // The first scan's result has been applied (after the change signals it brought).
    void scanned();
    // A read of the selected folder's items has been applied.
    void itemsLoaded();
    // A new `filteredItems` is in place (possibly equal to the old one).
    void filteredItemsChanged();
    void tabsChanged();
    void selectedDocumentChanged();
    // The selected document's text changed (typing, an edit or a reload).
    void selectedTextChanged();
    // Something a saved session records changed: the application saves sessions soon.
    void sessionChanged();
    // A reconcile run is over.
    void tabsReconciled();
    // An action could not be done and there is nothing more to say: the system beep.
    void beep();
    // A user-started operation succeeded: shown for 5 s in the selected
    // document's status bar, dropped when no document is selected.
    void flash(const QString& message);
    // The legacy plans folder's banner was dismissed for this repo.
    void plansMigrationBannerChanged();

private:
    Workspace(std::shared_ptr<AgendoRepo> repo, WorkspaceContext context);

    void startRefresh();
    void applyRefresh(const RepoSnapshot& snapshot, const std::optional<QString>& selectionAtStart,
                      quint64 itemsGenerationAtStart, quint64 duplicatesReadNumber, quint64 requestsAtStart);
    void applyDuplicates(const QList<DuplicateId>& duplicates, quint64 readNumber);
    void selectFolder(const std::optional<QString>& relPath, const std::optional<FolderItems>& prefetched);
    void applyItems(const FolderItems& read);
    void setItems(QList<ItemSummary> items);
    void updateFilteredItems();
    void showError(const QString& message);
    void documentTextChanged(Document& document);
    void documentSaved(Document& document);
    qsizetype tabIndex(const QUuid& id) const;
    // Selects the tab without the save point of a tab switch.
    void showTab(const QUuid& id);
    void resolveVanishedTabs(const QList<QUuid>& vanished, const QHash<QString, QStringList>& pathsById);
    void finishReconcile();
    void editInDocument(Document& document, const QString& newText, const QString& actionName);
    // The refresh's upkeep of the folders whose instruction files the snapshot
    // found out of date, by `writeInstructions`, here on the main thread: no tab
    // opens between the look at which files are open and the write, so a tab
    // opened while the worker read takes the new block into its document
    // instead of finding its file written behind it. A folder whose open file
    // awaits the user's answer about an outside change waits for a later
    // refresh. True when it wrote any.
    bool bringInstructionsUpToDate(const RepoSnapshot& snapshot);
    // The folder's AGENTS.md or CLAUDE.md is open with unsaved edits over a file another program changed.
    bool awaitsAnswerAboutOutsideChange(const QString& folder) const;
    // `writeInstructions` of a folder whose node, when known, is `node`.
    bool writeInstructions(const QString& folder, const FolderNode* node);
    // The folder's open AGENTS.md and CLAUDE.md given the instructions for `kind`
    // as edits of their documents; false while one is in a review or stays unsaved.
    bool takeInstructionsIntoDocuments(const QString& folder, FolderKind kind);
    // One item's field, in its open document or else on disk by `editFile`;
    // false when that failed (reported) or the document is in review (a beep).
    bool editField(const QString& mdPath, const std::function<QString(const QString&)>& editText,
                   const QString& actionName, const std::function<void()>& editFile);

    std::shared_ptr<AgendoRepo> repo_;
    WorkspaceContext context_;
    QString rootPath_;
    QList<FolderNode> folders_;
    QList<SpecFile> specs_;
    std::optional<QString> selectedFolder_;
    QList<ItemSummary> items_;
    QString filterText_;
    QList<DuplicateId> duplicates_;
    QSet<QString> selectedItemPaths_;
    ItemFilter itemFilter_ = ItemFilter::all;
    int attachmentsVersion_ = 0;
    QString lastError_;
    std::vector<std::unique_ptr<Document>> tabs_;
    std::optional<QUuid> selectedID_;
    bool reconcileRunning_ = false;
    bool reconcileAgain_ = false;
    bool savesMayAsk_ = true;
    WorkspaceWindow* window_ = nullptr;

    std::function<void()> beforeRefreshRead_;
    RepoWatcherHandle watcher_;
    AssistantHandle assistantHandle_;
    bool scanned_ = false;
    // Duplicate reads (direct or part of a refresh) started so far, and the
    // number of the newest one applied: an answer read before that one is
    // older and dropped (fixing three copies of an id would show the banner
    // again for a moment).
    quint64 duplicatesReadsStarted_ = 0;
    quint64 duplicatesReadApplied_ = 0;
    bool refreshRunning_ = false;
    bool refreshAgain_ = false;
    // The refresh under way reads the repo again after its upkeep wrote.
    bool rereadAfterUpkeep_ = false;
    // Refreshes asked for, and the newest of them a read begun after it has answered.
    quint64 refreshRequests_ = 0;
    quint64 refreshAnswered_ = 0;
    // Counts the decisions about which items to show: only a read that no
    // later decision has overtaken is applied.
    quint64 itemsGeneration_ = 0;
    QList<ItemSummary> filteredItems_;
    quint64 filterGeneration_ = 0;
    quint64 appliedFilterGeneration_ = 0;
};

}  // namespace agendo::ui
