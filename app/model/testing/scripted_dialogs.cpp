#include "testing/scripted_dialogs.h"

#include <stdexcept>

namespace agendo::ui {
namespace {

[[noreturn]] void unexpected(const char* kind, const QString& text)
{
    throw std::logic_error(std::string("no scripted answer for the ") + kind + " “" + text.toStdString() + "”");
}

}  // namespace

qsizetype ScriptedDialogs::runAlert(const Alert& alert)
{
    shownAlerts_.append(alert);
    if (answers_.empty() || !std::holds_alternative<qsizetype>(answers_.front())) unexpected("alert", alert.message);
    const qsizetype button = std::get<qsizetype>(answers_.front());
    answers_.pop_front();
    if (button < 0 || button >= alert.buttons.size()) unexpected("button count of the alert", alert.message);
    return button;
}

std::optional<QString> ScriptedDialogs::runTextPrompt(const TextPrompt& prompt)
{
    shownTextPrompts_.append(prompt);
    if (answers_.empty() || !std::holds_alternative<std::optional<QString>>(answers_.front()))
        unexpected("text prompt", prompt.title);
    std::optional<QString> text = std::get<std::optional<QString>>(answers_.front());
    answers_.pop_front();
    return text;
}

}  // namespace agendo::ui
