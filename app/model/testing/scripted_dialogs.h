// Dialogs whose answers a test scripts in advance. Each question shown is
// recorded, with the window it sat over; a question without a scripted answer
// left throws, so the test fails with the question's text. The dialogs made
// for a window take their answers from the same script.
#pragma once

#include "model/dialogs.h"

#include <QList>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <variant>

namespace agendo::ui {

class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() : script_(std::make_shared<Script>()) {}

    // Queue the next answers, in the order the questions will come.
    // `dismissedAlert` puts the alert away unanswered (Escape, its close button).
    void answerAlert(qsizetype button) { script_->answers.emplace_back(button); }
    void answerTextPrompt(std::optional<QString> text) { script_->answers.emplace_back(std::move(text)); }
    void answerNewFolder(std::optional<NewFolderChoice> choice) { script_->answers.emplace_back(std::move(choice)); }
    void answerNewItem(std::optional<NewItemChoice> choice) { script_->answers.emplace_back(std::move(choice)); }
    void answerOpenFiles(QStringList files) { script_->answers.emplace_back(std::move(files)); }

    // Runs `action` while the next question is open, before it is answered:
    // what the application's nested event loop may do meanwhile.
    void whileAsking(std::function<void()> action) { script_->whileAsking = std::move(action); }

    const QList<Alert>& shownAlerts() const { return script_->alerts; }
    const QList<TextPrompt>& shownTextPrompts() const { return script_->textPrompts; }
    const QList<NewFolderPrompt>& shownNewFolders() const { return script_->newFolders; }
    const QList<NewItemPrompt>& shownNewItems() const { return script_->newItems; }
    const QList<OpenFilesPrompt>& shownOpenFiles() const { return script_->openFiles; }
    // The window each question sat over, in the order they were asked; null for a question
    // asked through dialogs made for no window.
    const QList<QPointer<QObject>>& windowsAskedOver() const { return script_->windows; }
    // Scripted answers no question took.
    std::size_t unusedAnswers() const { return script_->answers.size(); }

    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override;
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override;
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override;
    std::unique_ptr<Dialogs> forWindow(QObject& window) override;

private:
    using Answer = std::variant<qsizetype, std::optional<QString>, std::optional<NewFolderChoice>,
                                std::optional<NewItemChoice>, QStringList>;

    // What every window's dialogs of one test share.
    struct Script {
        std::deque<Answer> answers;
        std::function<void()> whileAsking;
        QList<Alert> alerts;
        QList<TextPrompt> textPrompts;
        QList<NewFolderPrompt> newFolders;
        QList<NewItemPrompt> newItems;
        QList<OpenFilesPrompt> openFiles;
        QList<QPointer<QObject>> windows;
    };

    ScriptedDialogs(std::shared_ptr<Script> script, QObject* window) : script_(std::move(script)), window_(window) {}

    // The next answer, which must be of type `T`, once the question's window is noted and the
    // action of whileAsking() has run.
    template <class T>
    T take(const char* kind, const QString& text);

    std::shared_ptr<Script> script_;
    QPointer<QObject> window_;
};

}  // namespace agendo::ui
