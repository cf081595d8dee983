/*
 * Listens to the application's native events for as long as it lives and beeps at the first X11
 * key press sent to a window the question blocks. Each press is matched to a top-level window by
 * its native id, and sounded_ ends the search after one beep. The filter returns false on every
 * path, so it observes events and consumes none.
 */
#include "dialogs/dropped_key_sign.h"

#include "kit/desktop_hooks.h"

#include <QApplication>

#include <xcb/xcb.h>

namespace agendo::ui {

DroppedKeySign::DroppedKeySign(QWidget& question) : question_(question)
{
    qApp->installNativeEventFilter(this);
}

DroppedKeySign::~DroppedKeySign()
{
    qApp->removeNativeEventFilter(this);
}

bool DroppedKeySign::blocks(WId window) const
{
    // A question modal to its window blocks that window alone; any other, every window but itself.
    const QWidget* blocked = question_.windowModality() == Qt::WindowModal && question_.parentWidget()
                                 ? question_.parentWidget()->window()
                                 : nullptr;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        // internalWinId() is 0 for a widget without a native window, where winId() would create
        // one.
        if (top->internalWinId() != window || top == &question_) continue;
        return !blocked || top == blocked;
    }
    return false;
}

bool DroppedKeySign::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (sounded_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event made by SendEvent; masked off, 0x82 counts as 0x02, a key press.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    if (!blocks(static_cast<const xcb_key_press_event_t*>(message)->event)) return false;
    sounded_ = true;
    desktopHooks().beep();
    return false;
}

}  // namespace agendo::ui
