// The New Folder dialog: a name, whether to create the plans, bugs and tasks
// sub-folders, the kind, and a hint that says what will be created.
#pragma once

#include "dialogs/accessory_dialog.h"
#include "model/dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace agendo::ui {

class NewFolderDialog : public AccessoryDialog {
    Q_OBJECT

public:
    explicit NewFolderDialog(const NewFolderPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return nameField_; }
    QCheckBox* subfoldersBox() const { return subfoldersBox_; }
    QComboBox* kindPopUp() const { return kindPopUp_; }
    QLabel* hintLabel() const { return hintLabel_; }

    // The answer as the controls stand; nothing for a name of blanks only.
    std::optional<NewFolderChoice> choice() const;

private:
    std::optional<FolderKind> chosenKind() const;
    void updateHint();

    QLineEdit* nameField_;
    QCheckBox* subfoldersBox_;
    QComboBox* kindPopUp_;
    QLabel* hintLabel_;
};

}  // namespace agendo::ui
