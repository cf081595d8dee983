// The workspace's questions as modal message boxes and input dialogs, over
// the active window.
#pragma once

#include "model/dialogs.h"

namespace agendo::ui {

class MessageBoxDialogs : public Dialogs {
public:
    qsizetype runAlert(const Alert& alert) override;
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override;
};

}  // namespace agendo::ui
