// The menu bar of a document window, filled from its catalogue of actions:
// File, Item, Edit, Format, View, Assistant, Window and Help. Settings sits in
// Edit, Quit in File, About and Acknowledgements in Help.
#pragma once

#include "window/window_actions.h"

namespace agendo::ui {

class WorkspaceWindowController;

// Makes the window's catalogue with `hooks`, its toolbar and its menu bar.
WindowActions& installWindowMenu(WorkspaceWindowController& controller, WindowHooks hooks);

}  // namespace agendo::ui
