// The modal questions the workspace asks the user. The application answers
// them with message boxes; tests script the answers. Each window asks through
// dialogs of its own, so its questions sit over it whichever window is active
// when they come (a PDF export ends, a save runs on deactivation). Main thread only.
#pragma once

#include "agendo_core_types.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace agendo::ui {

struct Alert {
    QString message;
    QString informativeText;
    // In order; the first is the default. Never empty.
    QStringList buttons;
    // The index of the button that destroys data, if any, shown as such.
    std::optional<qsizetype> destructiveButton;
    // A scripted UI-test launch takes the first button without showing the alert.
    bool skippedInUiTest = false;
    // Asked by a save the program started (the autosave, a tab switch, the session), while
    // the user may be typing: only a deliberate answer answers it. It takes no keyboard from
    // the window in use, and keys that come on its heels reach none of its buttons.
    bool unbidden = false;
};

// An alert the user put away unanswered, where it offers no "Cancel": no button was chosen,
// so nothing any button does is done ("Keep Mine" overwrites another program's change).
constexpr qsizetype dismissedAlert = -1;

// The answer of Escape or of closing the alert: "Cancel" where there is one, a notice's only
// button, else dismissedAlert.
qsizetype dismissalAnswer(const Alert& alert);

struct TextPrompt {
    QString title;
    QString message;
    QString initialText;
};

// The New Folder dialog. `withSubfolders` is the checkbox's first state.
struct NewFolderPrompt {
    std::optional<QString> parent;
    bool withSubfolders = true;
};

struct NewFolderChoice {
    // Trimmed of spaces and tabs; never empty.
    QString name;
    // Nothing leaves the kind to the core (from the name, else the files inside, else mixed).
    std::optional<FolderKind> kind;
    bool withSubfolders = true;
    bool operator==(const NewFolderChoice&) const = default;
};

// The New Item dialog. `allowed` holds one type or all three.
struct NewItemPrompt {
    std::optional<QString> target;
    QList<ItemType> allowed;
    std::optional<ItemType> preferred;
};

struct NewItemChoice {
    // Trimmed of spaces and tabs; never empty.
    QString title;
    ItemType type = ItemType::feature;
};

// Choosing files to attach to an item.
struct OpenFilesPrompt {
    QString message;
    QString acceptLabel;
    // Filters such as "Images (*.png *.PNG)"; empty offers every file.
    QStringList nameFilters;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Runs the alert and answers the index of the button chosen, or dismissalAnswer() when
    // it was put away unanswered.
    virtual qsizetype runAlert(const Alert& alert) = 0;
    // A one-line text field with "OK" and "Cancel": the text as typed, or nothing on "Cancel".
    virtual std::optional<QString> runTextPrompt(const TextPrompt& prompt) = 0;
    // Nothing on "Cancel" or for a name of blanks only.
    virtual std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) = 0;
    // Nothing on "Cancel" or for a title of blanks only.
    virtual std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) = 0;
    // Absolute paths of the files chosen (no folders); empty on "Cancel".
    virtual QStringList runOpenFiles(const OpenFilesPrompt& prompt) = 0;
    // Dialogs asking over `window` (the model knows it as an object only), which outlives them.
    virtual std::unique_ptr<Dialogs> forWindow(QObject& window) = 0;
};

// The one-line text prompt: the answer with spaces and tabs trimmed at both
// ends; nothing on "Cancel", and nothing for an empty answer unless
// `allowEmpty`.
std::optional<QString> promptText(Dialogs& dialogs, const TextPrompt& prompt, bool allowEmpty);

}  // namespace agendo::ui
