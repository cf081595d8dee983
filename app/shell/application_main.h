// The desktop application's launch: the UI-test environment, the web
// engine's URL schemes, the application object, the hand-over to a running
// process, the delegate and the event loop.
#pragma once

#include "shell/launch_flags.h"

namespace agendo::ui {

// Runs until the application quits; the process's exit status.
int runApplication(const LaunchFlags& flags, int& argc, char** argv);

}  // namespace agendo::ui
