// The New Item dialog: a title and, when more than one type is allowed, the type.
#pragma once

#include "dialogs/accessory_dialog.h"
#include "model/dialogs.h"

class QComboBox;
class QLineEdit;

namespace agendo::ui {

class NewItemDialog : public AccessoryDialog {
    Q_OBJECT

public:
    explicit NewItemDialog(const NewItemPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return titleField_; }
    // Nothing when only one type is allowed.
    QComboBox* typePopUp() const { return typePopUp_; }

    // The answer as the controls stand; nothing for a title of blanks only.
    std::optional<NewItemChoice> choice() const;

private:
    QList<ItemType> allowed_;
    QLineEdit* titleField_;
    QComboBox* typePopUp_ = nullptr;
};

}  // namespace agendo::ui
