// What the assistant panel asks of the rest of the application: opening a
// web address in the default browser and showing the AI settings. One
// process-wide set; the application delegate fills in the settings while it
// exists, and tests replace members to see the calls. Main thread only.
#pragma once

#include <QUrl>

#include <functional>

namespace agendo::ui {

struct PanelHooks {
    // Handed only http and https addresses (see openWebLink).
    std::function<void(const QUrl& url)> openInBrowser;
    // Empty while no application delegate exists: Open Settings then does nothing.
    std::function<void()> showAiSettings;
};

PanelHooks& panelHooks();
// Puts the defaults back (for tests that replaced some).
void resetPanelHooks();

// Opens an http or https address; anything else is refused with false.
bool openWebLink(const QUrl& url);

}  // namespace agendo::ui
