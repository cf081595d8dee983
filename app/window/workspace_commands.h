// The window's commands that create and repair: new items and folders,
// attachments, ids, agent instructions, Set Up, a new spec and moving a
// legacy plans folder, with the rules that say when each applies.
#pragma once

namespace agendo::ui {

class WindowActions;

void addWorkspaceCommands(WindowActions& actions);

}  // namespace agendo::ui
