// The window's menu items for the workspace's creating and repairing
// commands: new items and folders, attachments, ids, Set Up, a new spec and
// moving a legacy plans folder. Each is enabled only while it applies, kept
// current as the workspace changes, so its shortcut never fires out of place.
#pragma once

class QMenu;

namespace agendo::ui {

class WorkspaceWindowController;

// Fills the empty `file` menu's first section and the empty `item` menu.
void addWorkspaceCommands(QMenu& file, QMenu& item, WorkspaceWindowController& controller);

}  // namespace agendo::ui
