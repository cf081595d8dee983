/*
 * Lays the workspace's specs and visible folders out as one flat list of rows, working from its
 * own copies of both. `reload` takes new copies inside a model reset, and all row numbers are
 * derived from the number of specs. A change of the selected document needs no reset: it updates
 * the remembered path and announces the spec rows as changed.
 */
#include "views/folders/folder_list_model.h"

#include "model/document.h"
#include "model/workspace.h"
#include "views/folders/folder_texts.h"

namespace agendo::ui {

FolderListModel::FolderListModel(Workspace& workspace, QObject* parent) : QAbstractListModel(parent), workspace_(workspace)
{
    connect(&workspace, &Workspace::foldersChanged, this, &FolderListModel::reload);
    connect(&workspace, &Workspace::specsChanged, this, &FolderListModel::reload);
    connect(&workspace, &Workspace::visibleFoldersChanged, this, &FolderListModel::reload);
    connect(&workspace, &Workspace::selectedDocumentChanged, this, &FolderListModel::selectedDocumentChanged);
    // A change of tabs may change the selected document as well; the handler compares paths, so
    // being called twice for one change costs nothing.
    connect(&workspace, &Workspace::tabsChanged, this, &FolderListModel::selectedDocumentChanged);
    reload();
    if (const Document* selected = workspace.selected()) openPath_ = selected->path();
}

void FolderListModel::reload()
{
    // Lists and row map change together inside the reset, so that views drop their old indexes
    // before they ask about new rows.
    beginResetModel();
    specs_ = workspace_.specs();
    folders_ = workspace_.visibleFolders();
    folderRows_.clear();
    folderRows_.reserve(folders_.size());
    // With two specs the rows are a heading at 0, specs at 1 and 2, the folder heading at 3 and
    // folders from 4. Without specs the folder heading is row 0 and folders start at 1.
    for (int i = 0; i < folders_.size(); ++i) folderRows_.insert(folders_[i].relPath, folderRowsStart() + i);
    endResetModel();
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no rows below a row. The folder heading is counted even when there are no
    // folders, so the top level has at least one row.
    if (parent.isValid()) return 0;
    return folderRowsStart() + int(folders_.size());
}

// Expects a row that exists: there is no range check, and a number past the end comes out as a
// folder.
FolderListModel::RowKind FolderListModel::rowKind(int row) const
{
    if (row >= folderRowsStart()) return RowKind::folder;
    if (row == folderSectionRow() || row == 0) return RowKind::section;
    return RowKind::spec;
}

int FolderListModel::rowOfFolder(const std::optional<QString>& relPath) const
{
    return relPath ? folderRows_.value(*relPath, -1) : -1;
}

bool FolderListModel::isOpen(const SpecFile& spec) const
{
    // The empty test keeps a spec without a path from counting as open while no document is
    // selected.
    return !openPath_.isEmpty() && openPath_ == spec.mdPath;
}

QString FolderListModel::sectionTitle(int row) const
{
    // This comes first because without specs the folder heading is row 0, where the spec heading
    // would otherwise be.
    if (row == folderSectionRow()) return QStringLiteral("Folders");
    return specs_.size() == 1 ? QStringLiteral("Spec") : QStringLiteral("Specs");
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    const RowKind kind = rowKind(row);
    if (role == rowKindRole) return int(kind);
    switch (kind) {
    case RowKind::section:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return sectionTitle(row);
        return {};
    case RowKind::spec: {
        const SpecFile& spec = specAt(row);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return spec.title;
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: return specRowHelp(spec);
        case keyRole: return QStringLiteral("spec:") + spec.mdPath;
        default: return {};
        }
    }
    case RowKind::folder: {
        const FolderNode& folder = folderAt(row);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return folder.name;
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: return folderHelp(folder);
        case keyRole: return QStringLiteral("folder:") + folder.relPath;
        default: return {};
        }
    }
    }
    return {};
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    switch (rowKind(index.row())) {
    // Headings are not even enabled. Spec rows are enabled but not selectable, which the list's
    // `selectionCommand` relies on to keep the chosen folder.
    case RowKind::section: return Qt::NoItemFlags;
    case RowKind::spec: return Qt::ItemIsEnabled;
    case RowKind::folder:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled |
               (folderAt(index.row()).isAgendo ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
    }
    return Qt::NoItemFlags;
}

void FolderListModel::selectedDocumentChanged()
{
    const Document* selected = workspace_.selected();
    const QString path = selected ? selected->path() : QString();
    if (path == openPath_) return;
    openPath_ = path;
    // Without specs the range below would end at row -1. The path is stored before this return, so
    // specs that appear later are compared with the right document.
    if (specs_.isEmpty()) return;
    emit dataChanged(index(specRowsStart()), index(folderSectionRow() - 1), {Qt::FontRole});
}

}  // namespace agendo::ui
