/*
 * Asks the workspace's questions in modal boxes and hands back the user's answer, blocking the
 * caller until the box closes. An alert answers with the index of a button, a text prompt with the
 * text or nothing.
 */
#include "window/message_box_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace agendo::ui {

qsizetype MessageBoxDialogs::runAlert(const Alert& alert)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    QList<QPushButton*> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        const bool destructive = alert.destructiveButton == i;
        // The destructive mark wins over the position: of three buttons with the first marked, the
        // roles are destructive, reject, reject; with none marked, accept, reject, reject.
        const QMessageBox::ButtonRole role =
            destructive ? QMessageBox::DestructiveRole : (i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        buttons.append(box.addButton(alert.buttons[i], role));
    }
    if (!buttons.isEmpty()) box.setDefaultButton(buttons.first());
    box.exec();
    // indexOf gives -1 when the clicked button is none of these, and the last index is then
    // returned, 2 for three buttons.
    const qsizetype chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    // Closing the box counts as the last button, the one that cancels.
    return chosen >= 0 ? chosen : buttons.size() - 1;
}

std::optional<QString> MessageBoxDialogs::runTextPrompt(const TextPrompt& prompt)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(prompt.title);
    dialog.setLabelText(prompt.message.isEmpty() ? prompt.title : prompt.title + QStringLiteral("\n\n") + prompt.message);
    dialog.setTextValue(prompt.initialText);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    // Cancelling gives no value, which keeps it apart from accepting an empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

}  // namespace agendo::ui
