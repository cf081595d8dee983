/*
 * Decides from the workspace's selection and the assistant's key whether an action may start, and
 * asks that question again at the moment of running, so a button drawn before the selection
 * changed cannot start a stale action.
 */
#include "model/assistant/quick_actions.h"

#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "model/workspace.h"

namespace agendo::ui {

bool isAvailable(QuickAction action, const AssistantModel& assistant)
{
    const Workspace& workspace = assistant.workspace();
    const Document* document = workspace.selected();
    // The null test comes first, so `written` also guards the uses of `document` in the cases
    // below.
    const bool written = document && !document->isPendingNewFile();
    switch (action) {
    case QuickAction::complete: return written;
    case QuickAction::checkProgress: return written && document->info().itemType.has_value();
    case QuickAction::checkFolder: {
        const FolderNode* folder = workspace.folder(workspace.selectedFolder());
        return folder && folder->isAgendo;
    }
    case QuickAction::expand: return written && !document->inReview() && assistant.hasKey();
    }
    // Reached only by a value outside the four cases, which counts as unavailable.
    return false;
}

void runQuickAction(AssistantModel& assistant, QuickAction action)
{
    if (assistant.isRunning() || !isAvailable(action, assistant)) {
        assistant.beep();
        return;
    }
    assistant.run(action);
}

}  // namespace agendo::ui
