// Dialogs whose answers a test scripts in advance. Each question shown is
// recorded; a question without a scripted answer left throws, so the test
// fails with the question's text.
#pragma once

#include "model/dialogs.h"

#include <QList>

#include <deque>
#include <functional>
#include <variant>

namespace agendo::ui {

class ScriptedDialogs : public Dialogs {
public:
    // Queue the next answers, in the order the questions will come.
    void answerAlert(qsizetype button) { answers_.emplace_back(button); }
    void answerTextPrompt(std::optional<QString> text) { answers_.emplace_back(std::move(text)); }
    void answerNewFolder(std::optional<NewFolderChoice> choice) { answers_.emplace_back(std::move(choice)); }
    void answerNewItem(std::optional<NewItemChoice> choice) { answers_.emplace_back(std::move(choice)); }
    void answerOpenFiles(QStringList files) { answers_.emplace_back(std::move(files)); }

    // Runs `action` while the next question is open, before it is answered:
    // what the application's nested event loop may do meanwhile.
    void whileAsking(std::function<void()> action) { whileAsking_ = std::move(action); }

    const QList<Alert>& shownAlerts() const { return shownAlerts_; }
    const QList<TextPrompt>& shownTextPrompts() const { return shownTextPrompts_; }
    const QList<NewFolderPrompt>& shownNewFolders() const { return shownNewFolders_; }
    const QList<NewItemPrompt>& shownNewItems() const { return shownNewItems_; }
    const QList<OpenFilesPrompt>& shownOpenFiles() const { return shownOpenFiles_; }
    // Scripted answers no question took.
    std::size_t unusedAnswers() const { return answers_.size(); }

    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override;
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override;
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override;

private:
    using Answer = std::variant<qsizetype, std::optional<QString>, std::optional<NewFolderChoice>,
                                std::optional<NewItemChoice>, QStringList>;

    // The next answer, which must be of type `T`.
    template <class T>
    T take(const char* kind, const QString& text);

    // Runs the action of whileAsking(), once.
    void runWhileAsking();

    std::deque<Answer> answers_;
    std::function<void()> whileAsking_;
    QList<Alert> shownAlerts_;
    QList<TextPrompt> shownTextPrompts_;
    QList<NewFolderPrompt> shownNewFolders_;
    QList<NewItemPrompt> shownNewItems_;
    QList<OpenFilesPrompt> shownOpenFiles_;
};

}  // namespace agendo::ui
