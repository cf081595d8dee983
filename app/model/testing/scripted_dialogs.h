// Dialogs whose answers a test scripts in advance. Each question shown is
// recorded; a question without a scripted answer left throws, so the test
// fails with the question's text.
#pragma once

#include "model/dialogs.h"

#include <QList>

#include <deque>
#include <variant>

namespace agendo::ui {

class ScriptedDialogs : public Dialogs {
public:
    // Queue the next answers, in the order the questions will come.
    void answerAlert(qsizetype button) { answers_.emplace_back(button); }
    void answerTextPrompt(std::optional<QString> text) { answers_.emplace_back(std::move(text)); }

    const QList<Alert>& shownAlerts() const { return shownAlerts_; }
    const QList<TextPrompt>& shownTextPrompts() const { return shownTextPrompts_; }
    // Scripted answers no question took.
    std::size_t unusedAnswers() const { return answers_.size(); }

    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;

private:
    using Answer = std::variant<qsizetype, std::optional<QString>>;

    std::deque<Answer> answers_;
    QList<Alert> shownAlerts_;
    QList<TextPrompt> shownTextPrompts_;
};

}  // namespace agendo::ui
