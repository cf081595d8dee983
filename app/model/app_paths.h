// The folder where the application keeps its own data: preferences, repo
// lists, window sessions. The preview also uses it as its base folder when no
// document is shown.
#pragma once

#include <QString>

namespace agendo::ui::AppPaths {

// AGENDO_SCOUTRY_DATA_DIR when set and not empty, else
// ${XDG_DATA_HOME:-~/.local/share}/agendo-scoutry; computed on first use and
// fixed for the process. Created with its parents; a folder that cannot be
// created is still answered, and the first write into it reports the failure.
const QString& support();

// The same folder computed afresh from the environment, and created.
QString resolveSupport();

}  // namespace agendo::ui::AppPaths
