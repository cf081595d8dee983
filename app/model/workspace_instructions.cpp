// The program's own upkeep of an agendo folder's agent instruction files, kept
// from writing behind the user's open AGENTS.md.
#include "model/workspace.h"

#include "agendo_core_wrappers.h"
#include "model/document.h"
#include "model/repo_reading.h"

namespace agendo::ui {

bool Workspace::writeInstructions(const QString& folder)
{
    const FolderNode* node = this->folder(folder);
    if (Document* document = node ? documentFor(agentsFilePath(folder)) : nullptr) {
        if (document->inReview()) return false;
        // The block goes into the file as it stands now, not as the document last read it.
        if (!document->isDirty()) document->reloadIfChangedOnDisk();
        const QString text = agentsText(document->text(), node->kind);
        if (text != document->text()) editInDocument(*document, text, QStringLiteral("Update Agent Instructions"));
        if (document->isDirty()) return false;
    }
    repo_->writeInstructions(folder);
    return true;
}

}  // namespace agendo::ui
