// The New Folder and New Item commands: ask with their dialogs, let the core
// create (it decides names, ids, templates, marker and instruction files, and
// runs Set Up first for an item in a repo without .plans), then select the new
// folder or the new item's folder, open a new item with the caret in its
// summary, and confirm through Workspace::flash. Cancelling, or an empty name
// or title, creates nothing; core refusals go to Workspace::report.
// Main thread only.
#pragma once

#include "agendo_core_types.h"

#include <QString>

#include <optional>

namespace agendo::ui {

class Workspace;

// `parent`: the folder the new one goes into, nothing for the repo top.
void newFolder(Workspace& workspace, const std::optional<QString>& parent);
// `type` nothing lets the user choose; `guide` is a folder, item or spec path
// that says where the item goes (nothing: the selected document, else the
// selected folder).
void newItem(Workspace& workspace, const std::optional<ItemType>& type, const std::optional<QString>& guide);

}  // namespace agendo::ui
