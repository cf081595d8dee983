// The process's command-line arguments as the model needs them. The
// application sets them at start; until then they are empty.
#pragma once

#include <QStringList>

namespace agendo::ui {

const QStringList& launchArguments();
void setLaunchArguments(QStringList arguments);
// Started with "--ui-test": confirmations that would block a scripted run are skipped.
bool isUiTestLaunch();

}  // namespace agendo::ui
