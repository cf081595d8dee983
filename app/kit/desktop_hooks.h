// What the views ask of the desktop: the alert sound, showing files in the
// file manager, opening a file with its default application, opening a web
// address and the clipboard. One process-wide set; tests replace members to see the calls.
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace agendo::ui {

struct DesktopHooks {
    std::function<void()> beep;
    // Absolute paths, shown selected in one file-manager window.
    std::function<void(const QStringList& paths)> reveal;
    // False when the file was refused (see mayOpenWithDefaultApplication) or couldn't be handed on.
    std::function<bool(const QString& path)> openWithDefaultApplication;
    std::function<void(const QString& text)> copyText;
    // Handed only addresses mayLeaveApplication lets out (see openWebAddress).
    std::function<void(const QUrl& url)> openInBrowser;
};

// The hooks in force; the defaults use QApplication::beep, the desktop's
// FileManager1 D-Bus service (else xdg-open of the folder), xdg-open and the
// system clipboard, and the desktop's handler of the address.
DesktopHooks& desktopHooks();
// Puts the defaults back (for tests that replaced some).
void resetDesktopHooks();

// A file handed to its default application must not be a program: neither an
// executable file nor a desktop entry (".desktop"), which the desktop would
// run. Folders are shown in the file manager and pass.
bool mayOpenWithDefaultApplication(const QString& path);

// The one rule for addresses handed to the desktop's browser or mail program:
// http and https with a host, and mailto with an address. Anything else (a
// file, a program's own scheme, ftp) stays inside the application.
bool mayLeaveApplication(const QUrl& url);
// The one way out for a web address: false, and nothing opened, when the rule refuses it.
bool openWebAddress(const QUrl& url);

}  // namespace agendo::ui
