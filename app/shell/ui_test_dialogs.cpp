/*
 * Forwards each question to `shown_`, except that an alert marked `skippedInUiTest` is answered
 * with index 0 without being shown.
 */
#include "shell/ui_test_dialogs.h"

namespace agendo::ui {

qsizetype UiTestDialogs::runAlert(const Alert& alert)
{
    return alert.skippedInUiTest ? 0 : shown_.runAlert(alert);
}

std::optional<QString> UiTestDialogs::runTextPrompt(const TextPrompt& prompt)
{
    return shown_.runTextPrompt(prompt);
}

std::optional<NewFolderChoice> UiTestDialogs::runNewFolder(const NewFolderPrompt& prompt)
{
    return shown_.runNewFolder(prompt);
}

std::optional<NewItemChoice> UiTestDialogs::runNewItem(const NewItemPrompt& prompt)
{
    return shown_.runNewItem(prompt);
}

QStringList UiTestDialogs::runOpenFiles(const OpenFilesPrompt& prompt)
{
    return shown_.runOpenFiles(prompt);
}

std::unique_ptr<Dialogs> UiTestDialogs::forWindow(QObject& window)
{
    // Wraps the window's own dialogs again, so the skipping holds there too; the new object owns
    // them.
    return std::make_unique<UiTestDialogs>(shown_.forWindow(window));
}

}  // namespace agendo::ui
