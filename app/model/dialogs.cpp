#include "model/dialogs.h"

namespace agendo::ui {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start))) ++start;
    while (end > start && isBlank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

}  // namespace

std::optional<QString> promptText(Dialogs& dialogs, const TextPrompt& prompt, bool allowEmpty)
{
    const std::optional<QString> answer = dialogs.runTextPrompt(prompt);
    if (!answer) return std::nullopt;
    QString text = trimmedOfBlanks(*answer);
    if (text.isEmpty() && !allowEmpty) return std::nullopt;
    return text;
}

}  // namespace agendo::ui
