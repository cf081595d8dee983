/*
 * Turns dropped text into folder and item moves and runs them on the workspace. drop first builds
 * the list with moves, which changes nothing, and answers at once whether there is one. perform
 * then runs from the event loop.
 */
#include "views/folders/sidebar_drag.h"

#include "model/item_moves.h"
#include "model/workspace.h"

#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace agendo::ui {

QStringList SidebarDrag::payloads(const QMimeData& data)
{
    if (!data.hasText()) return {};
    return {data.text()};
}

QList<SidebarDrag::Move> SidebarDrag::moves(const QStringList& payloads, const std::optional<FolderNode>& target,
                                            const Workspace& workspace)
{
    const std::optional<QString> targetPath = target ? std::optional(target->relPath) : std::nullopt;
    QList<Move> moves;
    for (const QString& payload : payloads) {
        if (payload.startsWith(folderPrefix)) {
            const QString folder = payload.mid(folderPrefix.size());
            if (targetPath == folder) continue;
            const FolderNode* current = workspace.folder(folder);
            // A folder the workspace doesn't know counts as having no parent, so dropping it on
            // the top of the repo is skipped too.
            if ((current ? current->parent : std::nullopt) == targetPath) continue;
            moves.append({Move::Kind::folder, folder, targetPath});
        } else if (payload.startsWith(itemPrefix)) {
            if (!target || !target->isAgendo) continue;
            moves.append({Move::Kind::item, payload.mid(itemPrefix.size()), targetPath});
        }
    }
    return moves;
}

void SidebarDrag::perform(const QList<Move>& moves, Workspace& workspace)
{
    for (const Move& move : moves) {
        // Dereferencing the destination of an item relies on moves(), which lists items only when
        // there is a target.
        if (move.kind == Move::Kind::folder) moveFolder(workspace, move.path, move.destination);
        else moveItem(workspace, move.path, *move.destination);
    }
}

bool SidebarDrag::drop(const QStringList& payloads, const std::optional<FolderNode>& target, Workspace& workspace)
{
    const QList<Move> asked = moves(payloads, target, workspace);
    if (asked.isEmpty()) return false;
    // The moves may ask or alert; the drag must be over by then.
    QTimer::singleShot(0, &workspace, [done = QPointer<Workspace>(&workspace), asked] {
        // The workspace is both the timer's context and a guarded pointer, so the moves are
        // dropped if it is destroyed first; the list is captured by value because asked ends with
        // this call.
        if (done) perform(asked, *done);
    });
    return true;
}

}  // namespace agendo::ui
