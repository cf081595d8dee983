/*
 * Maps a question's window, unmaps it and maps it again, so that the platform's request for the
 * focus fails while another program has the keyboard. The constructor installs the filter only on
 * X11 with the application inactive; otherwise connection_ stays null. The flags move one way,
 * withdrawn_ at the first map notice and mappedAgain_ at the unmap notice after it, so the cycle
 * runs once.
 */
#include "dialogs/keyboard_stays_outside.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace agendo::ui {

KeyboardStaysOutside::KeyboardStaysOutside(QWidget& question) : question_(question)
{
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) return;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    connection_ = x11->connection();
    // A window manager, too, leaves the keyboard where it is.
    question_.setAttribute(Qt::WA_ShowWithoutActivating);
    qGuiApp->installNativeEventFilter(this);
}

KeyboardStaysOutside::~KeyboardStaysOutside()
{
    qGuiApp->removeNativeEventFilter(this);
}

bool KeyboardStaysOutside::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!connection_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto question = xcb_window_t(question_.internalWinId());
    switch (event->response_type & 0x7f) {
    case 0: {
        const auto* error = static_cast<const xcb_generic_error_t*>(message);
        // Swallows one BadMatch answer to SetInputFocus; other errors go on to the platform.
        if (!refusalDue_ || error->error_code != XCB_MATCH || error->major_code != XCB_SET_INPUT_FOCUS) return false;
        refusalDue_ = false;
        return true;
    }
    case XCB_MAP_NOTIFY:
        if (!withdrawn_ && static_cast<const xcb_map_notify_event_t*>(message)->window == question) {
            withdrawn_ = true;
            refusalDue_ = true;
            // The platform handles this notice after the filter, so its focus request is queued
            // behind the unmap.
            xcb_unmap_window(connection_, question);
        }
        return false;
    case XCB_UNMAP_NOTIFY:
        // A question closed in the meantime is no longer visible to Qt and stays unmapped.
        if (withdrawn_ && !mappedAgain_ && question_.isVisible() &&
            static_cast<const xcb_unmap_notify_event_t*>(message)->window == question) {
            mappedAgain_ = true;
            xcb_map_window(connection_, question);
            xcb_flush(connection_);
        }
        return false;
    default: return false;
    }
}

}  // namespace agendo::ui
