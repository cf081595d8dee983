// The item list's selection as the workspace keeps it, and how it follows
// the open document.
#pragma once

#include "agendo_core_types.h"

#include <QList>

namespace agendo::ui {

class Workspace;

// The selected items in list order, also those the filters hide.
QList<ItemSummary> selectedItems(const Workspace& workspace);
// The selection becomes the selected document's path alone, or empty without one.
void clearItemSelection(Workspace& workspace);

}  // namespace agendo::ui
