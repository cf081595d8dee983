// The open windows at the end of a window's Window menu, listed afresh each
// time the menu opens: the menu's own window checked, choosing one raises it.
#pragma once

class QMenu;

namespace agendo::ui {

class WorkspaceWindowController;

void listOpenWindows(QMenu& menu, WorkspaceWindowController& owner);

}  // namespace agendo::ui
