// Whether a quick action can run in a window, and the one entry point through
// which every button, menu item and toolbar item runs one.
#pragma once

#include "model/assistant/quick_action.h"

namespace agendo::ui {

class AssistantModel;

// Reads the workspace's selection (and, for Expand Spec, the key and the
// review flag); changes nothing.
//   complete       a selected document that is not a pending new file
//   checkProgress  the same, whose front matter names an item type
//   checkFolder    a selected folder that is an agendo folder
//   expand         a selected document neither pending nor in review, and a key
bool isAvailable(QuickAction action, const AssistantModel& assistant);

// Beeps and does nothing else while a request runs or when the action is not
// available; otherwise opens the assistant panel and runs the action.
void runQuickAction(AssistantModel& assistant, QuickAction action);

}  // namespace agendo::ui
