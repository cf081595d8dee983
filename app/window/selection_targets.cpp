/*
 * Works out from the workspace's selection which items an approval or a verification acts on, and
 * in which direction. Both functions walk the listed items in order, keep those whose path is
 * selected, and set the flag at the first one not yet approved or verified.
 */
#include "window/selection_targets.h"

#include "agendo_core_wrappers.h"
#include "model/document.h"
#include "model/item_field_edits.h"
#include "model/workspace.h"

namespace agendo::ui {

std::optional<BulkApproval> bulkApproval(const Workspace& workspace)
{
    const QSet<QString>& selected = workspace.selectedItemPaths();
    if (selected.size() < 2) return std::nullopt;
    BulkApproval bulk;
    for (const ItemSummary& item : workspace.items()) {
        if (!item.itemType || !selected.contains(item.mdPath)) continue;
        bulk.paths.append(item.mdPath);
        // One unapproved item among three is enough to set approve for the whole group; it stays
        // false only when all are approved.
        if (!bulk.approve && !itemIsApproved(item)) bulk.approve = true;
    }
    // Counted again because untyped or unlisted paths drop out: three selected paths with one
    // typed item give no result.
    if (bulk.paths.size() < 2) return std::nullopt;
    return bulk;
}

std::optional<VerificationTarget> verificationTarget(const Workspace& workspace)
{
    const QSet<QString>& selected = workspace.selectedItemPaths();
    if (selected.size() < 2) {
        const Document* document = workspace.selected();
        if (!document || document->isPendingNewFile() || document->inReview() ||
            document->info().itemType != ItemType::bug) {
            return std::nullopt;
        }
        // The flag is the opposite of the bug's present state, so a verified bug gives false.
        return VerificationTarget{{document->path()}, !isVerifiedBug(document->info())};
    }
    VerificationTarget target;
    for (const ItemSummary& item : workspace.items()) {
        if (item.itemType != ItemType::bug || !selected.contains(item.mdPath)) continue;
        target.paths.append(item.mdPath);
        if (!target.verify && !isVerifiedBug(item)) target.verify = true;
    }
    if (target.paths.isEmpty()) return std::nullopt;
    return target;
}

}  // namespace agendo::ui
