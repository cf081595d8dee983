// The modal questions the workspace asks the user. The application answers
// them with message boxes; tests script the answers. Main thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace agendo::ui {

struct Alert {
    QString message;
    QString informativeText;
    // In order; the first is the default. Never empty.
    QStringList buttons;
    // The index of the button that destroys data, if any, shown as such.
    std::optional<qsizetype> destructiveButton;
};

struct TextPrompt {
    QString title;
    QString message;
    QString initialText;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Runs the alert and answers the index of the button chosen.
    virtual qsizetype runAlert(const Alert& alert) = 0;
    // A one-line text field with "OK" and "Cancel": the text as typed, or nothing on "Cancel".
    virtual std::optional<QString> runTextPrompt(const TextPrompt& prompt) = 0;
};

// The one-line text prompt: the answer with spaces and tabs trimmed at both
// ends; nothing on "Cancel", and nothing for an empty answer unless
// `allowEmpty`.
std::optional<QString> promptText(Dialogs& dialogs, const TextPrompt& prompt, bool allowEmpty);

}  // namespace agendo::ui
