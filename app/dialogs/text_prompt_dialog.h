// The one-line text prompt: a message, a text field and "OK" beside "Cancel".
#pragma once

#include "dialogs/accessory_dialog.h"
#include "model/dialogs.h"

class QLineEdit;

namespace agendo::ui {

class TextPromptDialog : public AccessoryDialog {
    Q_OBJECT

public:
    explicit TextPromptDialog(const TextPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }

private:
    QLineEdit* field_;
};

}  // namespace agendo::ui
