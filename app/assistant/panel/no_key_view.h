// What the panel shows while no API key is available: why a key is needed,
// where to get one, and a masked field to paste it into. Save Key stores the
// key through the core on a worker thread (the desktop's key store may take
// its time); on success the field is emptied and the model learns the new
// key status, on failure the core's message is shown under the button. The
// key is never written anywhere else and never logged.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace agendo::ui {

class AssistantModel;

class NoKeyView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* keysPage = "https://openrouter.ai/keys";

    explicit NoKeyView(AssistantModel& assistant, QWidget* parent = nullptr);

    QLineEdit& keyField() const { return *field_; }
    QPushButton& saveButton() const { return *save_; }
    QLabel& message() const { return *message_; }

signals:
    // A save ended (either way), once its outcome is shown.
    void saveFinished();

private:
    void saveKey();
    void refresh();

    AssistantModel& assistant_;
    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* message_ = nullptr;
    bool saving_ = false;
};

}  // namespace agendo::ui
