// Restructuring the repo under open tabs: moving items and folders, turning a
// single-file item into an item folder, new and missing ids, rewriting agent
// instructions and adopting a folder as an agendo folder. The core moves and
// rewrites the files; these functions save the documents it touches first,
// point the tabs at the new paths (or reload their text) afterwards, refresh
// the workspace's lists and confirm through Workspace::flash. Failures go to
// Workspace::report and leave tabs, lists and selection as they were.
// Main thread only.
#pragma once

#include <QString>

#include <optional>

namespace agendo::ui {

class Document;
class Workspace;

// Asks to convert the document's single-file item into an item folder, giving
// `reason`; true when it was converted.
bool offerConversion(Workspace& workspace, Document& document, const QString& reason);
// The item's new Markdown path, or nothing when it failed or an unsaved
// document could not be saved first.
std::optional<QString> convertToFolder(Workspace& workspace, const QString& mdPath);
// Into the agendo folder `folder`.
void moveItem(Workspace& workspace, const QString& mdPath, const QString& folder);
// A new id for the item.
void renumber(Workspace& workspace, const QString& mdPath);
// Every item that shares its id with an older one gets a new id.
void fixDuplicates(Workspace& workspace);
// Fills in missing ids and front matter of the folder's items; `quiet` drops
// the confirmation. Answers how many items changed.
qsizetype assignMissingIDs(Workspace& workspace, const QString& folder, bool quiet);
// The same, quiet, on a worker; the selected folder's items are read again when it changed any.
void assignMissingIDsQuietlyInBackground(Workspace& workspace, const QString& folder);
void writeInstructions(Workspace& workspace, const QString& folder);
// Into `parent`, nothing for the repo top.
void moveFolder(Workspace& workspace, const QString& folder, const std::optional<QString>& parent);
// Makes an existing folder an agendo folder.
void adoptFolder(Workspace& workspace, const QString& folder);

// Saves the document when it has unsaved edits; false when that failed (the
// document has told the user why).
bool saveIfDirty(Document* document);
// Points every tab under `oldFolder` at the same file under `newFolder`.
void relocateTabsUnder(Workspace& workspace, const QString& oldFolder, const QString& newFolder);
// Saves every dirty tab under `folder`.
void saveTabsUnder(Workspace& workspace, const QString& folder);
// `path` with the folder prefix `oldFolder` replaced by `newFolder`; nothing
// when it is not inside `oldFolder`.
std::optional<QString> movedPath(const QString& path, const QString& oldFolder, const QString& newFolder);

}  // namespace agendo::ui
