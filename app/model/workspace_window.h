// The window showing a workspace, as a question about one of its documents
// needs it (Workspace::askAbout).
#pragma once

class QObject;

namespace agendo::ui {

class WorkspaceWindow {
public:
    virtual ~WorkspaceWindow() = default;
    // Raises and activates the window; answers the object the question sits over.
    virtual QObject* bringForwardForQuestion() = 0;
    // Other repo windows are open: a question names the repo as well as the file.
    virtual bool amongOtherWindows() const = 0;
};

}  // namespace agendo::ui
