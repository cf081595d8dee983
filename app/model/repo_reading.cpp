/*
 * Reads what a refresh needs from the repo handle into plain values. readRepoSnapshot ties the
 * steps together: it scans, collects outdated instruction folders, settles the selection against
 * the fresh scan, then lists that folder's items and the duplicate ids. A listing failure travels
 * inside FolderItems, while an exception from the other repo calls goes on to the caller.
 */
#include "model/repo_reading.h"

#include "agendo_core_wrappers.h"

#include <algorithm>

namespace agendo::ui {

FolderItems readFolderItems(AgendoRepo& repo, const QString& folder)
{
    FolderItems result{folder, {}, std::nullopt};
    try {
        result.items = repo.listItems(folder);
    } catch (const AgendoError& error) {
        result.error = error;
    }
    return result;
}

QHash<QString, QStringList> readItemIdIndex(AgendoRepo& repo, const QStringList& folders)
{
    QHash<QString, QStringList> pathsById;
    for (const QString& folder : folders) {
        // The loop variable's range binds to a member of the temporary, which keeps the whole
        // FolderItems alive until the loop ends.
        for (const ItemSummary& item : readFolderItems(repo, folder).items) {
            if (item.id) pathsById[*item.id].append(item.mdPath);
        }
    }
    return pathsById;
}

const FolderNode* findFolder(const QList<FolderNode>& folders, const std::optional<QString>& relPath)
{
    if (!relPath) return nullptr;
    const auto found = std::find_if(folders.begin(), folders.end(),
                                    [&](const FolderNode& folder) { return folder.relPath == *relPath; });
    // Points into the caller's list, so it is valid only while that list lives unchanged.
    return found == folders.end() ? nullptr : &*found;
}

std::optional<QString> folderToSelect(const std::optional<QString>& current, const QList<FolderNode>& folders,
                                      const std::optional<QString>& defaultFolder)
{
    if (findFolder(folders, current)) return current;
    if (defaultFolder) return defaultFolder;
    const auto agendo = std::find_if(folders.begin(), folders.end(), [](const FolderNode& f) { return f.isAgendo; });
    if (agendo != folders.end()) return agendo->relPath;
    return std::nullopt;
}

namespace {

QString fileIn(const QString& folder, const QString& name)
{
    // "" is the repo root and must not produce a leading slash: "AGENTS.md", but
    // "plans/AGENTS.md".
    return folder.isEmpty() ? name : folder + u'/' + name;
}

}  // namespace

QString agentsFilePath(const QString& folder)
{
    return fileIn(folder, QStringLiteral("AGENTS.md"));
}

QString claudeFilePath(const QString& folder)
{
    return fileIn(folder, QStringLiteral("CLAUDE.md"));
}

RepoSnapshot readRepoSnapshot(AgendoRepo& repo, const std::optional<QString>& selection)
{
    RepoSnapshot snapshot;
    snapshot.scan = repo.scan();
    for (const FolderNode& folder : snapshot.scan.folders) {
        if (!folder.isAgendo || !repo.instructionsOutdated(folder.relPath)) continue;
        if (!repo.instructionsLeadElsewhere(folder.relPath)) snapshot.outdatedInstructions.append(folder.relPath);
    }
    const bool selectionStays = findFolder(snapshot.scan.folders, selection) != nullptr;
    // The default folder is asked for only when the old selection is gone; otherwise
    // folderToSelect returns before it would look at it.
    snapshot.selection =
        folderToSelect(selection, snapshot.scan.folders, selectionStays ? std::nullopt : repo.defaultFolder());
    const FolderNode* selected = findFolder(snapshot.scan.folders, snapshot.selection);
    // For a plain folder, or with nothing selected, `items` stays unset, which differs from an
    // agendo folder with an empty list.
    if (selected && selected->isAgendo) snapshot.items = readFolderItems(repo, selected->relPath);
    snapshot.duplicates = repo.duplicateIds();
    return snapshot;
}

}  // namespace agendo::ui
