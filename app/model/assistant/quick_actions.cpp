#include "model/assistant/quick_actions.h"

#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "model/workspace.h"

namespace agendo::ui {

bool isAvailable(QuickAction action, const AssistantModel& model)
{
    const Workspace& workspace = model.workspace();
    const Document* document = workspace.selected();
    const bool written = document && !document->isPendingNewFile();
    switch (action) {
    case QuickAction::complete: return written;
    case QuickAction::checkProgress: return written && document->info().itemType.has_value();
    case QuickAction::checkFolder: {
        const FolderNode* folder = workspace.folder(workspace.selectedFolder());
        return folder && folder->isAgendo;
    }
    case QuickAction::expand: return written && !document->inReview() && model.hasKey();
    }
    return false;
}

void runQuickAction(AssistantModel& model, QuickAction action)
{
    if (model.isRunning() || !isAvailable(action, model)) {
        model.beep();
        return;
    }
    model.workspace().setChatVisible(true);
    model.run(action);
}

}  // namespace agendo::ui
