// The walk's user at the questions: whichever question the application asks
// is answered with a button drawn from the walk's generator, after a nested
// event loop as a shown dialog runs one (and, when the walk asks, after an
// action done meanwhile). Every answer is logged and kept for the step's
// invariants. The other prompts are cancelled.
#pragma once

#include "model/dialogs.h"
#include "walk_disk.h"

#include <functional>
#include <ostream>

namespace agendo::ui::test {

struct Answer {
    QString message;
    QString button;
};

class WalkDialogs : public Dialogs {
public:
    WalkDialogs(Rng& rng, std::ostream& log) : rng_(rng), log_(log) {}

    // Runs `action` while the next question is open.
    void whileAsking(std::function<void()> action) { whileAsking_ = std::move(action); }
    bool hasActionWhileAsking() const { return bool(whileAsking_); }
    // The answers given since the last call.
    QList<Answer> takeAnswers() { return std::exchange(answers_, {}); }

    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override;
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override;
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override;
    // Every window asks the one user of the walk.
    std::unique_ptr<Dialogs> forWindow(QObject& window) override;

private:
    // What a modal dialog does before the user answers.
    void waitForUser(const QString& question);

    Rng& rng_;
    std::ostream& log_;
    std::function<void()> whileAsking_;
    QList<Answer> answers_;
};

}  // namespace agendo::ui::test
