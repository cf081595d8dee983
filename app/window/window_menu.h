// The menu bar of a document window: the workspace's commands, opening repos,
// saving, closing and quitting, and the editor mode and panes.
#pragma once

namespace agendo::ui {

class AppDelegate;
class WorkspaceWindowController;

void installWindowMenu(WorkspaceWindowController& controller, AppDelegate& delegate);

}  // namespace agendo::ui
