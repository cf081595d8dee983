// The walk's user at the questions: whichever question the application asks
// is answered with a button drawn from the walk's stream of answers, after a
// nested event loop as a shown dialog runs one (and, when the walk asks, after
// an action done meanwhile). Every answer is logged and kept for the step's
// invariants. The other prompts are cancelled.
//
// While the walk keeps typing through a save the program started, a question
// is shown for real, as the application's own dialogs show it, and the keys
// go where the display sends them while it is up: none of them may answer it
// or take the keyboard to another window. Only then is it answered, by a click.
#pragma once

#include "model/dialogs.h"
#include "walk_disk.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace agendo::ui::test {

struct Answer {
    QString message;
    QString button;
    // The repo of the window the question sat over; empty for a question made for no window.
    QString repoRoot;
};

class WalkDialogs : public Dialogs {
public:
    WalkDialogs(Rng& answers, std::ostream& log) : rng_(answers), log_(log) {}

    // Runs `action` while the next question is open.
    void whileAsking(std::function<void()> action) { whileAsking_ = std::move(action); }
    bool hasActionWhileAsking() const { return bool(whileAsking_); }
    // Until `typing` is reset, questions are shown for real and `typing` (the user's keys, sent
    // as the display sends them) runs while each is up; it says what went wrong, if anything.
    void typeThroughQuestions(std::function<std::vector<std::string>(const QString& question)> typing)
    {
        typing_ = std::move(typing);
    }
    // The answers given since the last call.
    QList<Answer> takeAnswers() { return std::exchange(answers_, {}); }
    // What went wrong while questions were up since the last call.
    std::vector<std::string> takeFaults() { return std::exchange(faults_, {}); }
    // Questions asked so far.
    int asked() const { return asked_; }
    // The next New Item dialog is answered with this title and a type it offers; the others are cancelled.
    void nameNextItem(const QString& title) { itemTitle_ = title; }

    qsizetype runAlert(const Alert& alert) override { return runAlert(alert, nullptr); }
    qsizetype runAlert(const Alert& alert, QWidget* window);
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override;
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override;
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override;
    // Every window asks the one user of the walk.
    std::unique_ptr<Dialogs> forWindow(QObject& window) override;

private:
    // What a modal dialog does before the user answers.
    void waitForUser(const QString& question);
    // The alert shown as the application shows it, typed at, then clicked.
    qsizetype showAndType(const Alert& alert, QWidget* window, qsizetype choice);

    Rng& rng_;
    std::ostream& log_;
    std::function<void()> whileAsking_;
    std::function<std::vector<std::string>(const QString&)> typing_;
    QList<Answer> answers_;
    std::vector<std::string> faults_;
    int asked_ = 0;
    std::optional<QString> itemTitle_;
};

}  // namespace agendo::ui::test
