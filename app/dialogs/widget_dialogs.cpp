/*
 * Shows the application's questions as modal Qt dialogs and returns the answers as plain values.
 * Each run method builds its dialog on the stack over parent() and blocks in exec(). A prompt that
 * isn't accepted gives an empty result, while an alert gives a button's index or its dismissal
 * answer. forWindow() makes an instance bound to one window that shares the clock.
 */
#include "dialogs/widget_dialogs.h"

#include "dialogs/dropped_key_sign.h"
#include "dialogs/keyboard_stays_outside.h"
#include "dialogs/new_folder_dialog.h"
#include "dialogs/new_item_dialog.h"
#include "dialogs/text_prompt_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

namespace agendo::ui {

// Asked anew for each dialog: an unbound instance follows the window active at that moment, and
// with none active the dialog gets no parent.
QWidget* WidgetDialogs::parent() const
{
    return window_ ? window_.data() : QApplication::activeWindow();
}

qsizetype WidgetDialogs::runAlert(const Alert& alert)
{
    QMessageBox box(parent());
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    // Escape, or closing the box, answers "Cancel", or no button at all.
    const qsizetype escape = dismissalAnswer(alert);
    QList<QPushButton*> buttons;
    // `buttons` keeps the order of alert.buttons, so a button's position in it is the answer to
    // return.
    for (qsizetype index = 0; index < alert.buttons.size(); ++index) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (alert.destructiveButton == index) role = QMessageBox::DestructiveRole;
        else if (index == escape) role = QMessageBox::RejectRole;
        buttons.append(box.addButton(alert.buttons[index], role));
    }
    // The alert must have at least one button, since first() needs a list that isn't empty.
    box.setDefaultButton(buttons.first());
    // A box without an escape button ignores Escape and its close button: one it never shows takes both.
    QPushButton* unanswered = escape >= 0 ? buttons[escape] : box.addButton(QMessageBox::Cancel);
    if (escape < 0) unanswered->hide();
    box.setEscapeButton(unanswered);
    std::optional<DeliberateAnswerGate> gate;
    if (alert.unbidden) {
        // The user may be typing in this window or another: theirs stay usable and keep the keyboard.
        box.setWindowModality(Qt::WindowModal);
        box.setAttribute(Qt::WA_ShowWithoutActivating);
        // The gate notes the active window and starts its quiet moment when built, so it has to
        // exist before exec() shows the box.
        gate.emplace(box, clock_);
    }
    // Declared after the box, these watchers are destroyed before it, so their references to it
    // stay valid.
    const DroppedKeySign sign(box);
    const KeyboardStaysOutside keyboardStays(box);
    box.exec();
    // The hidden button isn't in `buttons`: with "Keep Mine" and "Load from Disk", Escape gives -1
    // here and the negative dismissal answer is returned. With "Convert" and "Cancel", Escape
    // gives 1.
    const qsizetype chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return chosen >= 0 ? chosen : escape;
}

std::optional<QString> WidgetDialogs::runTextPrompt(const TextPrompt& prompt)
{
    TextPromptDialog dialog(prompt, parent());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.field()->text();
}

std::optional<NewFolderChoice> WidgetDialogs::runNewFolder(const NewFolderPrompt& prompt)
{
    NewFolderDialog dialog(prompt, parent());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // May still be empty after accepting, when the name is only blanks.
    return dialog.choice();
}

std::optional<NewItemChoice> WidgetDialogs::runNewItem(const NewItemPrompt& prompt)
{
    NewItemDialog dialog(prompt, parent());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

QStringList WidgetDialogs::runOpenFiles(const OpenFilesPrompt& prompt)
{
    QFileDialog dialog(parent(), prompt.message);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setLabelText(QFileDialog::Accept, prompt.acceptLabel);
    if (!prompt.nameFilters.isEmpty()) dialog.setNameFilters(prompt.nameFilters);
    // Blocks only its window: other repo windows stay usable.
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

std::unique_ptr<Dialogs> WidgetDialogs::forWindow(QObject& window)
{
    // An object that isn't a widget casts to null, and the new instance then asks over the active
    // window.
    return std::make_unique<WidgetDialogs>(qobject_cast<QWidget*>(&window), clock_);
}

}  // namespace agendo::ui
