// Rearranging the repo by dragging in the sidebar. A drag carries plain text:
// "agendo-folder:" and a folder's repo-relative path, or "agendo-item:" and an
// item's repo-relative Markdown path, so it needs no private format and reads
// as that text anywhere else. The path after the prefix is passed on as it
// stands: the repository's own path checks decide what may move where.
// Main thread only.
#pragma once

#include "agendo_core_types.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

class QMimeData;

namespace agendo::ui {

class Workspace;

class SidebarDrag {
public:
    SidebarDrag() = delete;

    static inline const QString folderPrefix = QStringLiteral("agendo-folder:");
    static inline const QString itemPrefix = QStringLiteral("agendo-item:");

    static QString folderPayload(const QString& relPath) { return folderPrefix + relPath; }
    static QString itemPayload(const QString& mdPath) { return itemPrefix + mdPath; }
    // The strings a drop delivers: its plain text, when it has any.
    static QStringList payloads(const QMimeData& data);

    // One move a drop asks of the workspace.
    struct Move {
        enum class Kind { folder, item };
        Kind kind;
        QString path;
        // The new parent of a folder (nothing: the top of the repo), or an item's agendo folder.
        std::optional<QString> destination;

        bool operator==(const Move&) const = default;
    };

    // The moves the payloads name, in order, onto `target` (nothing: the top
    // of the repo). A folder dropped where it already is and items dropped
    // anywhere but on an agendo folder are skipped, as is any other text.
    static QList<Move> moves(const QStringList& payloads, const std::optional<FolderNode>& target,
                             const Workspace& workspace);
    // Asks the workspace for each move in turn; each is done (or refused and
    // reported) before the next.
    static void perform(const QList<Move>& moves, Workspace& workspace);
    // Both at once, the moves once the drop event is over: true when at least
    // one move is asked for, also when the repository then refuses it (the
    // workspace reports that).
    static bool drop(const QStringList& payloads, const std::optional<FolderNode>& target, Workspace& workspace);
};

}  // namespace agendo::ui
