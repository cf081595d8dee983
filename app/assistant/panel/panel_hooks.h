// What the assistant panel asks of the desktop: opening a web address in the
// default browser. One process-wide set; tests replace members to see the
// calls. Main thread only.
#pragma once

#include <QUrl>

#include <functional>

namespace agendo::ui {

struct PanelHooks {
    // Handed only http and https addresses (see openWebLink).
    std::function<void(const QUrl& url)> openInBrowser;
};

PanelHooks& panelHooks();
// Puts the defaults back (for tests that replaced some).
void resetPanelHooks();

// Opens an http or https address; anything else is refused with false.
bool openWebLink(const QUrl& url);

}  // namespace agendo::ui
