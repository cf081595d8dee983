// The message box at the bottom of the assistant panel: the caption, the
// text box bound to the model's draft, and the round Send button that turns
// into Stop while a request runs. Ctrl+Return presses Send.
#pragma once

#include <QWidget>

class QToolButton;

namespace agendo::ui {

class AssistantModel;
class ComposerTextEdit;

class Composer : public QWidget {
    Q_OBJECT

public:
    explicit Composer(AssistantModel& assistant, QWidget* parent = nullptr);

    ComposerTextEdit& textBox() const { return *text_; }
    QToolButton& sendButton() const { return *send_; }
    QToolButton& stopButton() const { return *stop_; }
    // The text box's height in points.
    void setBoxHeight(double height);

private:
    void refresh();

    AssistantModel& assistant_;
    ComposerTextEdit* text_ = nullptr;
    QToolButton* send_ = nullptr;
    QToolButton* stop_ = nullptr;
};

}  // namespace agendo::ui
