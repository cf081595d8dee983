// The sidebar's folder list: spec rows and the visible folders in one list
// (FolderListModel, drawn by FolderRowDelegate). Choosing a folder row makes
// it the workspace's selected folder and a selected folder shows as the
// chosen row; the two follow each other without echoing. A click on a spec
// row opens the spec (or, on its plans button, sets the component up); the
// right button opens the folder or spec menu. Agendo folder rows can be
// dragged, and every folder row takes drops of the sidebar's payloads. With
// no folder to show, "No agendo folders" and a button to make one sit over
// the list. Main thread only.
#pragma once

#include "views/item/menu_entries.h"

#include <QListView>
#include <QWidget>

namespace agendo::ui {

class AssistantModel;
class FolderListModel;
class FolderRowDelegate;
class Workspace;

// The list itself: selection commands, clicks, menus and drag and drop.
class FolderRows : public QListView {
    Q_OBJECT

public:
    FolderRows(AssistantModel& assistant, FolderListModel& model, ExportPdf exportPdf, QWidget* parent = nullptr);

    FolderRowDelegate& rowDelegate() const { return *delegate_; }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The folder row under `pos` (viewport coordinates), or an invalid index.
    QModelIndex folderRowAt(const QPoint& pos) const;
    void setDropTarget(const QModelIndex& index);

    AssistantModel& assistant_;
    FolderListModel& model_;
    ExportPdf exportPdf_;
    FolderRowDelegate* delegate_;
};

class FolderListView : public QWidget {
    Q_OBJECT

public:
    FolderListView(AssistantModel& assistant, ExportPdf exportPdf, QWidget* parent = nullptr);

    FolderListModel& model() const { return *model_; }
    FolderRows& rows() const { return *rows_; }
    // The "No agendo folders" overlay.
    QWidget& emptyOverlay() const { return *overlay_; }
    // Shown instead of the rows until the repo's first scan answers.
    QWidget& scanningPlaceholder() const { return *scanning_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSelectedFolder();
    void rowsSelected();
    void placeOverlay();

    Workspace& workspace_;
    FolderListModel* model_;
    FolderRows* rows_;
    QWidget* overlay_;
    QWidget* scanning_;
    // Set while the view follows the workspace, so that follow is not taken for a choice.
    bool following_ = false;
};

}  // namespace agendo::ui
