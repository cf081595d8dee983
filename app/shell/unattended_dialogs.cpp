/*
 * Answers every prompt at once without opening a window and prints one line for each. Alerts take
 * the answer of `dismissalAnswer`, the other prompts return their empty result, which callers
 * receive as a cancel.
 */
#include "shell/unattended_dialogs.h"

#include "shell/screenshot.h"

namespace agendo::ui {

qsizetype UnattendedDialogs::runAlert(const Alert& alert)
{
    const qsizetype answer = dismissalAnswer(alert);
    QString text = alert.message;
    if (!alert.informativeText.isEmpty()) text += u' ' + alert.informativeText;
    // Both texts go into one `arg` call, so a "%2" inside the message is not replaced. "Delete?"
    // answered by a button "Cancel" prints: Delete? (answered “Cancel”).
    screenshot::printError(answer == dismissedAlert
                               ? QStringLiteral("%1 (dismissed)").arg(text)
                               : QStringLiteral("%1 (answered \u201C%2\u201D)").arg(text, alert.buttons.value(answer)));
    return answer;
}

std::optional<QString> UnattendedDialogs::runTextPrompt(const TextPrompt& prompt)
{
    screenshot::printError(QStringLiteral("%1 %2 (cancelled)").arg(prompt.title, prompt.message));
    return std::nullopt;
}

std::optional<NewFolderChoice> UnattendedDialogs::runNewFolder(const NewFolderPrompt&)
{
    screenshot::printError(QStringLiteral("New Folder (cancelled)"));
    return std::nullopt;
}

std::optional<NewItemChoice> UnattendedDialogs::runNewItem(const NewItemPrompt&)
{
    screenshot::printError(QStringLiteral("New Item (cancelled)"));
    return std::nullopt;
}

QStringList UnattendedDialogs::runOpenFiles(const OpenFilesPrompt& prompt)
{
    screenshot::printError(QStringLiteral("%1 (cancelled)").arg(prompt.message));
    return {};
}

std::unique_ptr<Dialogs> UnattendedDialogs::forWindow(QObject&)
{
    // The class holds no state, so a new object behaves the same and the window is not needed.
    return std::make_unique<UnattendedDialogs>();
}

}  // namespace agendo::ui
