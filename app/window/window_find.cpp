/*
 * Connects the window to its find bar model and forwards the find commands to it. buildFindBar()
 * must come first, because the other methods and the Escape callback use findBar_ without a check.
 */
#include "window/document_editor.h"
#include "window/workspace_window_controller.h"

#include "model/workspace.h"

#include <QAction>

namespace agendo::ui {

void WorkspaceWindowController::buildFindBar()
{
    // The editor is made here when the model asks before the window showed the document.
    findBar_ = std::make_unique<FindBarModel>(*workspace_, [this]() -> EditorController* {
        Document* document = workspace_->selected();
        return document ? &editorFor(*document).editor() : nullptr;
    });
}

void WorkspaceWindowController::closeFindBarOnEscape(EditorController& editor)
{
    // Returns true only when a shown bar was hidden by this call.
    editor.closeFindBar = [this] {
        if (!findBar_->isShown()) return false;
        findBar_->setShown(false);
        return true;
    };
}

void WorkspaceWindowController::showFind(bool withReplace)
{
    // Leaves preview before the bar opens; split stays.
    if (mode() == EditorMode::preview) setMode(EditorMode::source);
    findBar_->showFind(withReplace);
}

void WorkspaceWindowController::findNext()
{
    findBar_->next();
}

void WorkspaceWindowController::findPrevious()
{
    findBar_->previous();
}

}  // namespace agendo::ui
