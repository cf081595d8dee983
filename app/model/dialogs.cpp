/*
 * Turns a put-away alert or a typed answer into one result for the caller; without `allowEmpty`, a
 * cancelled prompt and a blank answer look the same.
 */
#include "model/dialogs.h"

#include "model/blank_trim.h"

namespace agendo::ui {

qsizetype dismissalAnswer(const Alert& alert)
{
    // A lone button is index 0 whatever its label.
    if (alert.buttons.size() == 1) return 0;
    const qsizetype cancel = alert.buttons.indexOf(QStringLiteral("Cancel"));
    return cancel >= 0 ? cancel : dismissedAlert;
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
