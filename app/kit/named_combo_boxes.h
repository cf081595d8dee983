// On Linux Qt names a combo box after its current choice and leaves its label to a relation
// that not every assistive tool follows, so a picker was read as "Dark" rather than "Theme".
// Installed, a combo box given an accessible name is read by that name; its choice stays its
// value. Combo boxes without one keep Qt's own interface.
#pragma once

namespace agendo::ui {

// Once per process; later calls do nothing.
void installNamedComboBoxes();

}  // namespace agendo::ui
