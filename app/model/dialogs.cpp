#include "model/dialogs.h"

#include "model/blank_trim.h"

namespace agendo::ui {

qsizetype keepingAnswer(const Alert& alert)
{
    const qsizetype cancel = alert.buttons.indexOf(QStringLiteral("Cancel"));
    return cancel >= 0 ? cancel : 0;
}

std::optional<QString> promptText(Dialogs& dialogs, const TextPrompt& prompt, bool allowEmpty)
{
    const std::optional<QString> answer = dialogs.runTextPrompt(prompt);
    if (!answer) return std::nullopt;
    QString text = trimmedOfBlanks(*answer);
    if (text.isEmpty() && !allowEmpty) return std::nullopt;
    return text;
}

}  // namespace agendo::ui
