// The whole-repo reads of a workspace refresh, made on a worker thread so that
// the main thread never waits on them. Each function is a plain read of the
// repo and may run on any thread: the core's repo handle is immutable.
#pragma once

#include "agendo_core_types.h"
#include "bridge/agendo_error.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

#include <memory>
#include <optional>

namespace agendo::ui {

class AgendoRepo;

struct FolderItems {
    QString folder;
    QList<ItemSummary> items;
    // Set when listing failed; `items` is then empty.
    std::optional<AgendoError> error;
};

// The items of one agendo folder.
FolderItems readFolderItems(AgendoRepo& repo, const QString& folder);

// The folder a refresh selects: `current` when the scan still has it (agendo
// or not), else the repo's default folder, else the first agendo folder.
std::optional<QString> folderToSelect(const std::optional<QString>& current, const QList<FolderNode>& folders,
                                      const std::optional<QString>& defaultFolder);

// Markdown id → the paths of the items that carry it, over the given agendo
// folders in order; a folder that can't be listed contributes nothing.
QHash<QString, QStringList> readItemIdIndex(AgendoRepo& repo, const QStringList& folders);

const FolderNode* findFolder(const QList<FolderNode>& folders, const std::optional<QString>& relPath);

struct RepoSnapshot {
    RepoScan scan;
    QList<DuplicateId> duplicates;
    std::optional<QString> selection;
    // The items of `selection` when it is an agendo folder.
    std::optional<FolderItems> items;
    // Agendo folders whose instruction files are out of date, but for those
    // where a link stands in their place (the user's own set-up). Brought up to
    // date on the main thread, where which of the files are open is known for
    // certain: a tab opened while this was read takes the new block itself.
    QStringList outdatedInstructions;
};

// An agendo folder's AGENTS.md and CLAUDE.md, relative to the repo.
QString agentsFilePath(const QString& folder);
QString claudeFilePath(const QString& folder);

// Scans the repo, finds the folders whose instruction files are out of date,
// and reads the items of the folder a refresh starting from `selection` ends up selecting.
RepoSnapshot readRepoSnapshot(AgendoRepo& repo, const std::optional<QString>& selection);

}  // namespace agendo::ui
