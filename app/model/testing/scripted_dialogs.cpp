#include "testing/scripted_dialogs.h"

#include <stdexcept>
#include <utility>

namespace agendo::ui {
namespace {

[[noreturn]] void unexpected(const char* kind, const QString& text)
{
    throw std::logic_error(std::string("no scripted answer for the ") + kind + " “" + text.toStdString() + "”");
}

}  // namespace

void ScriptedDialogs::runWhileAsking()
{
    if (const std::function<void()> action = std::exchange(whileAsking_, {})) action();
}

template <class T>
T ScriptedDialogs::take(const char* kind, const QString& text)
{
    runWhileAsking();
    if (answers_.empty() || !std::holds_alternative<T>(answers_.front())) unexpected(kind, text);
    T answer = std::get<T>(std::move(answers_.front()));
    answers_.pop_front();
    return answer;
}

qsizetype ScriptedDialogs::runAlert(const Alert& alert)
{
    shownAlerts_.append(alert);
    const qsizetype button = take<qsizetype>("alert", alert.message);
    if (button < 0 || button >= alert.buttons.size()) unexpected("button count of the alert", alert.message);
    return button;
}

std::optional<QString> ScriptedDialogs::runTextPrompt(const TextPrompt& prompt)
{
    shownTextPrompts_.append(prompt);
    return take<std::optional<QString>>("text prompt", prompt.title);
}

std::optional<NewFolderChoice> ScriptedDialogs::runNewFolder(const NewFolderPrompt& prompt)
{
    shownNewFolders_.append(prompt);
    return take<std::optional<NewFolderChoice>>("New Folder dialog", prompt.parent.value_or(QString()));
}

std::optional<NewItemChoice> ScriptedDialogs::runNewItem(const NewItemPrompt& prompt)
{
    shownNewItems_.append(prompt);
    return take<std::optional<NewItemChoice>>("New Item dialog", prompt.target.value_or(QString()));
}

QStringList ScriptedDialogs::runOpenFiles(const OpenFilesPrompt& prompt)
{
    shownOpenFiles_.append(prompt);
    return take<QStringList>("open panel", prompt.message);
}

}  // namespace agendo::ui
