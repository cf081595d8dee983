// The dialogs of a scripted capture, which no one watches: each question is
// written to the standard error and put away as Escape would (an alert's
// "Cancel", a notice's "OK", else no button; no text, no choice, no file),
// so the run never waits for a click.
#pragma once

#include "model/dialogs.h"

namespace agendo::ui {

class UnattendedDialogs : public Dialogs {
public:
    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override;
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override;
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override;
    // No one watches any window: every window's questions are answered alike.
    std::unique_ptr<Dialogs> forWindow(QObject& window) override;
};

}  // namespace agendo::ui
