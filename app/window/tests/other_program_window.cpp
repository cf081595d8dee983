/*
 * Opens a connection of its own to the X server and maps a small window there, so that a test can
 * move the input focus away from Qt and back. takeKeyboard() takes the focus and forgets earlier
 * losses; lostKeyboard() then gathers FocusOut events into `lost`, which stays set until the next
 * take.
 */
#include "other_program_window.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace agendo::ui::test {

struct OtherProgramWindow::Connection {
    Display* display = nullptr;
    Window window = 0;
    bool lost = false;
};

OtherProgramWindow::OtherProgramWindow() : x_(std::make_unique<Connection>())
{
    x_->display = XOpenDisplay(nullptr);
    if (!x_->display) throw std::runtime_error("no X display for the other program");
    x_->window = XCreateSimpleWindow(x_->display, DefaultRootWindow(x_->display), 900, 600, 200, 100, 0, 0, 0);
    XSelectInput(x_->display, x_->window, StructureNotifyMask | FocusChangeMask);
    XMapWindow(x_->display, x_->window);
    XEvent event;
    // The X server refuses the focus to a window that isn't viewable, so the constructor waits for
    // the map.
    do XWindowEvent(x_->display, x_->window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
}

OtherProgramWindow::~OtherProgramWindow()
{
    XDestroyWindow(x_->display, x_->window);
    XCloseDisplay(x_->display);
}

void OtherProgramWindow::takeKeyboard()
{
    XSetInputFocus(x_->display, x_->window, RevertToPointerRoot, CurrentTime);
    XSync(x_->display, False);
    XEvent event;
    // Losses from before this take are dropped.
    while (XCheckTypedWindowEvent(x_->display, x_->window, FocusOut, &event)) {
    }
    x_->lost = false;
}

bool OtherProgramWindow::hasKeyboard()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_->display, &focus, &revert);
    return focus == x_->window;
}

bool OtherProgramWindow::lostKeyboard()
{
    // Every focus change the server made before this look has been reported by now.
    XSync(x_->display, False);
    XEvent event;
    while (XCheckTypedWindowEvent(x_->display, x_->window, FocusOut, &event)) {
        // NotifyPointer events concern the pointer's position, not a focus this window held.
        if (event.xfocus.detail != NotifyPointer) x_->lost = true;
    }
    return x_->lost;
}

}  // namespace agendo::ui::test
