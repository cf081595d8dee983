#include "model/document.h"

#include "bridge/agendo_error.h"
#include "model/workspace.h"

#include "agendo_core_wrappers.h"

namespace agendo::ui {

void Document::imagesChanged()
{
    if (!workspace_) return;
    workspace_->bumpAttachmentsVersion();
    if (!workspace_->isFolderItem(path_) || !(info_.present || info_.id)) return;
    try {
        const AttachmentSync sync = workspace_->repo()->syncAttachmentsInText(path_, text());
        if (sync.changed) applyEdit(sync.text, QStringLiteral("Update Attachments"));
    } catch (const AgendoError&) {
        // The list stays as it is; the images are in place and referenced all the same.
    }
}

}  // namespace agendo::ui
