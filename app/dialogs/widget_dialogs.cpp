#include "dialogs/widget_dialogs.h"

#include "dialogs/new_folder_dialog.h"
#include "dialogs/new_item_dialog.h"
#include "dialogs/text_prompt_dialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace agendo::ui {

qsizetype WidgetDialogs::runAlert(const Alert& alert)
{
    QMessageBox box(window_);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    for (qsizetype index = 0; index < alert.buttons.size(); ++index) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (alert.destructiveButton == index) role = QMessageBox::DestructiveRole;
        else if (index > 0) role = QMessageBox::RejectRole;
        buttons.append(box.addButton(alert.buttons[index], role));
    }
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    // Escape or closing the box counts as the last button, which is "Cancel" where there is one.
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    return chosen >= 0 ? chosen : buttons.size() - 1;
}

std::optional<QString> WidgetDialogs::runTextPrompt(const TextPrompt& prompt)
{
    TextPromptDialog dialog(prompt, window_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.field()->text();
}

std::optional<NewFolderChoice> WidgetDialogs::runNewFolder(const NewFolderPrompt& prompt)
{
    NewFolderDialog dialog(prompt, window_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

std::optional<NewItemChoice> WidgetDialogs::runNewItem(const NewItemPrompt& prompt)
{
    NewItemDialog dialog(prompt, window_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

QStringList WidgetDialogs::runOpenFiles(const OpenFilesPrompt& prompt)
{
    QFileDialog dialog(window_, prompt.message);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, prompt.acceptLabel);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

}  // namespace agendo::ui
