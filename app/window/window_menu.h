// The menu bar of a document window: the workspace's commands, opening repos,
// saving, closing and quitting, and the editor mode and panes.
#pragma once

#include <functional>

namespace agendo::ui {

class WorkspaceWindowController;

// What the menu asks of the application rather than of its window.
struct ApplicationCommands {
    std::function<void(bool newWindow)> openRepoPanel;
    std::function<void()> quit;
    std::function<void()> showSettings;
};

void installWindowMenu(WorkspaceWindowController& controller, ApplicationCommands application);

}  // namespace agendo::ui
