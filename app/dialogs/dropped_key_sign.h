// A question blocks windows of the application: keys typed in them reach nothing, and the
// platform drops them before any widget sees them. The first such key sounds the beep, so the
// user learns the window waits for an answer.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

namespace agendo::ui {

// While it lives, watches the display's key presses (X11; elsewhere it sees none) for one
// in a window `question` blocks.
class DroppedKeySign : public QAbstractNativeEventFilter {
public:
    explicit DroppedKeySign(QWidget& question);
    ~DroppedKeySign() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool blocks(WId window) const;

    QWidget& question_;
    bool sounded_ = false;
};

}  // namespace agendo::ui
