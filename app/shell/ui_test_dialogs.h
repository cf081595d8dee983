// The dialogs of a UI-test launch: the questions only a person is asked take
// their first answer unseen, so a scripted run never stops at them; every
// other question goes to the dialogs it wraps.
#pragma once

#include "model/dialogs.h"

#include <memory>

namespace agendo::ui {

class UiTestDialogs : public Dialogs {
public:
    explicit UiTestDialogs(Dialogs& shown) : shown_(shown) {}
    explicit UiTestDialogs(std::unique_ptr<Dialogs> shown) : owned_(std::move(shown)), shown_(*owned_) {}

    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override;
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override;
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override;
    std::unique_ptr<Dialogs> forWindow(QObject& window) override;

private:
    // Set when these are a window's: the dialogs made for it.
    std::unique_ptr<Dialogs> owned_;
    Dialogs& shown_;
};

}  // namespace agendo::ui
