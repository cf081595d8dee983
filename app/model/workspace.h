// The model of one window: one repo's folders, spec files, the items of the
// selected agendo folder, the sidebar filters and the last error, kept in step
// with the disk. Refreshes read the repo on a worker thread and apply the
// result here, on the main thread, publishing only what changed.
#pragma once

#include "agendo_core_types.h"
#include "bridge/agendo_error.h"
#include "model/assistant_handle.h"
#include "model/repo_reading.h"
#include "model/repo_watcher_handle.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

namespace agendo::ui {

class AgendoRepo;
class AppSettings;
class Dialogs;
class TimerClock;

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

    const std::shared_ptr<AgendoRepo>& repo() const { return repo_; }
    // The canonical repo root as the core reports it.
    const QString& rootPath() const { return rootPath_; }
    std::filesystem::path absolutePath(const QString& relPath) const;
    AppSettings& settings() const { return context_.settings; }
    Dialogs& dialogs() const { return context_.dialogs; }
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
    AssistantHandle& assistant() { return assistant_; }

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
    bool isFolderItem(const QString& mdPath) const;

    void setSelectedFolder(const std::optional<QString>& relPath);
    void setSelectedItemPaths(const QSet<QString>& paths);
    void setFilterText(const QString& text);
    // Stored for the repo when it changes; a failure to store is ignored.
    void setItemFilter(ItemFilter filter);
    void bumpAttachmentsVersion();

    // Re-reads folders, specs, instruction files, the selection, its items and
    // duplicates. A refresh asked for while one runs is made once it ends.
    void refresh();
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
    // A refresh's result has been applied.
    void refreshed();
    // A read of the selected folder's items has been applied.
    void itemsLoaded();
    // A new `filteredItems` is in place (possibly equal to the old one).
    void filteredItemsChanged();

private:
    Workspace(std::shared_ptr<AgendoRepo> repo, WorkspaceContext context);

    void startRefresh();
    void applyRefresh(const RepoSnapshot& snapshot, const std::optional<QString>& selectionAtStart,
                      quint64 itemsGenerationAtStart);
    void selectFolder(const std::optional<QString>& relPath, const std::optional<FolderItems>& prefetched);
    void applyItems(const FolderItems& read);
    void setItems(QList<ItemSummary> items);
    void updateFilteredItems();
    void showError(const QString& message);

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

    RepoWatcherHandle watcher_;
    AssistantHandle assistant_;
    bool refreshRunning_ = false;
    bool refreshAgain_ = false;
    // Counts the decisions about which items to show: only a read that no
    // later decision has overtaken is applied.
    quint64 itemsGeneration_ = 0;
    QList<ItemSummary> filteredItems_;
    quint64 filterGeneration_ = 0;
    quint64 appliedFilterGeneration_ = 0;
};

}  // namespace agendo::ui
