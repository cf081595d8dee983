/*
 * Builds the New Folder form and turns its controls into an answer. A change of the name, the
 * checkbox or the kind runs updateHint(), which rewrites the hint and enables the kind list only
 * while no sub-folders are wanted. choice() reads the controls at the moment it is called and
 * keeps nothing.
 */
#include "dialogs/new_folder_dialog.h"

#include "model/blank_trim.h"
#include "model/creation_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace agendo::ui {

NewFolderDialog::NewFolderDialog(const NewFolderPrompt& prompt, QWidget* parent)
    : AccessoryDialog(newFolderMessage(), newFolderInformativeText(prompt.parent), QStringLiteral("Create"), parent),
      nameField_(new QLineEdit(this)),
      subfoldersBox_(new QCheckBox(newFolderSubfoldersLabel(), this)),
      kindPopUp_(new QComboBox(this)),
      hintLabel_(new QLabel(this))
{
    nameField_->setPlaceholderText(newFolderNamePlaceholder());
    nameField_->setFixedWidth(340);
    subfoldersBox_->setChecked(prompt.withSubfolders);
    // The rows keep the order of folderKindChoices(), because chosenKind() looks the kind up by
    // row number.
    for (const FolderKindChoice& choice : folderKindChoices()) kindPopUp_->addItem(choice.label);
    QFont small = hintLabel_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hintLabel_->setFont(small);
    hintLabel_->setForegroundRole(QPalette::PlaceholderText);
    hintLabel_->setWordWrap(true);

    for (QWidget* control : std::initializer_list<QWidget*>{nameField_, subfoldersBox_, kindPopUp_}) {
        accessory()->addWidget(control, 0, Qt::AlignLeading);
    }
    accessory()->addWidget(hintLabel_);

    // Connected after the controls are filled, so filling them doesn't run updateHint(); the call
    // below sets the first hint.
    connect(nameField_, &QLineEdit::textChanged, this, &NewFolderDialog::updateHint);
    connect(subfoldersBox_, &QCheckBox::toggled, this, &NewFolderDialog::updateHint);
    connect(kindPopUp_, &QComboBox::currentIndexChanged, this, &NewFolderDialog::updateHint);
    updateHint();
    nameField_->setFocus();
}

std::optional<FolderKind> NewFolderDialog::chosenKind() const
{
    // With no row selected the index is -1, and value() then returns a default choice instead of
    // reading out of range.
    return folderKindChoices().value(kindPopUp_->currentIndex()).kind;
}

void NewFolderDialog::updateHint()
{
    const bool withSubfolders = subfoldersBox_->isChecked();
    // A disabled list keeps its row, so choice() still carries that kind when sub-folders are
    // wanted.
    kindPopUp_->setEnabled(!withSubfolders);
    hintLabel_->setText(newFolderHint(nameField_->text(), withSubfolders, chosenKind()));
}

std::optional<NewFolderChoice> NewFolderDialog::choice() const
{
    const QString name = trimmedOfBlanks(nameField_->text());
    if (name.isEmpty()) return std::nullopt;
    return NewFolderChoice{name, chosenKind(), subfoldersBox_->isChecked()};
}

}  // namespace agendo::ui
