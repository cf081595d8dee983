// The rows of the folder list: a heading over the repo's product documents
// (spec.md files), one row each, left out when there are none; then a heading
// over the folders, one row per visible folder, in the workspace's order. Folder rows are selectable (their
// key is the folder's path) and agendo folders can be dragged; spec and
// section rows are not selectable. The rows follow the workspace's folders,
// specs, the other-folders preference and the selected document. Main thread only.
#pragma once

#include "agendo_core_types.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

namespace agendo::ui {

class Workspace;

class FolderListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { section, spec, folder };
    enum Role {
        // RowKind as int.
        rowKindRole = Qt::UserRole + 1,
        // "folder:<relPath>", "spec:<mdPath>"; empty for sections.
        keyRole,
    };

    explicit FolderListModel(Workspace& workspace, QObject* parent = nullptr);

    Workspace& workspace() const { return workspace_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    RowKind rowKind(int row) const;
    // Valid for rows of that kind only.
    const SpecFile& specAt(int row) const { return specs_[row - specRowsStart()]; }
    const FolderNode& folderAt(int row) const { return folders_[row - folderRowsStart()]; }
    // The folder row of `relPath`, or -1 when it isn't listed.
    int rowOfFolder(const std::optional<QString>& relPath) const;
    // The spec whose document is the selected one is shown bold.
    bool isOpen(const SpecFile& spec) const;
    bool hasVisibleFolders() const { return !folders_.isEmpty(); }

    // Reads folders and specs anew from the workspace.
    void reload();

private:
    int specRowsStart() const { return specs_.isEmpty() ? 0 : 1; }
    int folderSectionRow() const { return specs_.isEmpty() ? 0 : int(specs_.size()) + 1; }
    int folderRowsStart() const { return folderSectionRow() + 1; }
    QString sectionTitle(int row) const;
    void selectedDocumentChanged();

    Workspace& workspace_;
    QList<SpecFile> specs_;
    QList<FolderNode> folders_;
    QHash<QString, int> folderRows_;
    QString openPath_;
};

}  // namespace agendo::ui
