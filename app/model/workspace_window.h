// The window showing a workspace: the dialogs its questions are asked through,
// and what a question about one of its documents needs (Workspace::askAbout).
#pragma once

namespace agendo::ui {

class Dialogs;

class WorkspaceWindow {
public:
    virtual ~WorkspaceWindow() = default;
    // The window's own dialogs: what they ask sits over this window.
    virtual Dialogs& dialogs() const = 0;
    // Raises and activates the window.
    virtual void bringForwardForQuestion() = 0;
    // Other repo windows are open: a question names the repo as well as the file.
    virtual bool amongOtherWindows() const = 0;
};

}  // namespace agendo::ui
