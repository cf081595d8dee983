// Leaves the keyboard with another program while the application's question shows.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

struct xcb_connection_t;

namespace agendo::ui {

// Made before a question shows. When the application isn't the active one, the
// question comes up without taking the keyboard from the program that has it.
// The X11 platform gives a modal window the input focus as soon as it learns that
// the window is mapped: the question is withdrawn again the moment the server
// reports it mapped, so that the server refuses the focus (the refusal is no
// fault to report), and then mapped once more, which the platform takes quietly.
// Elsewhere, or while the application is active, it does nothing.
class KeyboardStaysOutside : public QAbstractNativeEventFilter {
public:
    explicit KeyboardStaysOutside(QWidget& question);
    ~KeyboardStaysOutside() override;
    KeyboardStaysOutside(const KeyboardStaysOutside&) = delete;
    KeyboardStaysOutside& operator=(const KeyboardStaysOutside&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& question_;
    // Set while the keyboard is another program's.
    xcb_connection_t* connection_ = nullptr;
    bool withdrawn_ = false;
    // The server's refusal of the focus the platform asked for the withdrawn question is still to come.
    bool refusalDue_ = false;
    bool mappedAgain_ = false;
};

}  // namespace agendo::ui
