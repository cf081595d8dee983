/*
 * Answers every dialog from the front of one shared queue: a run method records its prompt, then
 * take() notes the window, runs the pending action and hands out the next answer if its type fits.
 * Answers must therefore be queued in the order the questions come, whichever window asks.
 */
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

template <class T>
T ScriptedDialogs::take(const char* kind, const QString& text)
{
    script_->windows.append(window_);
    // The exchange empties the slot before the action runs, so a question the action itself asks
    // doesn't run it again. Such a nested question takes its answer from the queue before this one
    // does.
    if (const std::function<void()> action = std::exchange(script_->whileAsking, {})) action();
    std::deque<Answer>& answers = script_->answers;
    // An answer of another type throws as well and stays in the queue, where unusedAnswers() still
    // counts it.
    if (answers.empty() || !std::holds_alternative<T>(answers.front())) unexpected(kind, text);
    T answer = std::get<T>(std::move(answers.front()));
    answers.pop_front();
    return answer;
}

qsizetype ScriptedDialogs::runAlert(const Alert& alert)
{
    script_->alerts.append(alert);
    const qsizetype button = take<qsizetype>("alert", alert.message);
    // Tested ahead of the range check because it names no button. With two buttons, 0 and 1 pass
    // and 2 throws.
    if (button == dismissedAlert) return dismissalAnswer(alert);
    if (button < 0 || button >= alert.buttons.size()) unexpected("button count of the alert", alert.message);
    return button;
}

std::optional<QString> ScriptedDialogs::runTextPrompt(const TextPrompt& prompt)
{
    script_->textPrompts.append(prompt);
    return take<std::optional<QString>>("text prompt", prompt.title);
}

std::optional<NewFolderChoice> ScriptedDialogs::runNewFolder(const NewFolderPrompt& prompt)
{
    script_->newFolders.append(prompt);
    return take<std::optional<NewFolderChoice>>("New Folder dialog", prompt.parent.value_or(QString()));
}

std::optional<NewItemChoice> ScriptedDialogs::runNewItem(const NewItemPrompt& prompt)
{
    script_->newItems.append(prompt);
    return take<std::optional<NewItemChoice>>("New Item dialog", prompt.target.value_or(QString()));
}

QStringList ScriptedDialogs::runOpenFiles(const OpenFilesPrompt& prompt)
{
    script_->openFiles.append(prompt);
    return take<QStringList>("open panel", prompt.message);
}

std::unique_ptr<Dialogs> ScriptedDialogs::forWindow(QObject& window)
{
    // make_unique couldn't reach the private constructor.
    return std::unique_ptr<Dialogs>(new ScriptedDialogs(script_, &window));
}

}  // namespace agendo::ui
