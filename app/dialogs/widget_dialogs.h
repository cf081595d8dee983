// The workspace's questions asked with modal Qt dialogs over a window.
#pragma once

#include "dialogs/deliberate_answer_gate.h"
#include "model/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace agendo::ui {

class WidgetDialogs : public Dialogs {
public:
    // `window` is the parent of every dialog; without one, the active window is: the
    // application's own questions, asked before or between its windows.
    // `clock` times the keys that may answer a question the user didn't bring on.
    explicit WidgetDialogs(QWidget* window = nullptr, KeyClock clock = std::chrono::steady_clock::now)
        : window_(window), clock_(std::move(clock))
    {
    }

    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override;
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override;
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override;
    std::unique_ptr<Dialogs> forWindow(QObject& window) override;

private:
    QWidget* parent() const;

    QPointer<QWidget> window_;
    KeyClock clock_;
};

}  // namespace agendo::ui
