// The dialogs of a UI-test launch: the questions only a person is asked take
// their first answer unseen, so a scripted run never stops at them; every
// other question goes to the dialogs it wraps.
#pragma once

#include "model/dialogs.h"

namespace agendo::ui {

class UiTestDialogs : public Dialogs {
public:
    explicit UiTestDialogs(Dialogs& shown) : shown_(shown) {}

    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override;
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override;
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override;

private:
    Dialogs& shown_;
};

}  // namespace agendo::ui
