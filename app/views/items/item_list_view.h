// The lower pane of the sidebar: the quick-action bar, the filter row (text
// filter and item filter), the done-filter banner, then by the selected
// folder a placeholder or the selection bar over the item rows, with an
// overlay offering new items in an empty folder. The selection is the
// workspace's: a click opens the item, Ctrl-click extends without opening,
// and choosing a document elsewhere selects its row. Main thread only.
#pragma once

#include "kit/list_overlay.h"
#include "views/item/menu_entries.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace agendo::ui {

class AssistantModel;
class FitSwitcher;
class ItemFilterMenu;
class ItemListModel;
class ItemRowDelegate;
class ItemRowsView;
class SelectionBar;
class Workspace;

class ItemListView : public QWidget {
    Q_OBJECT

public:
    // Shows the workspace's quick-action bar, so the window's assistant exists from now on.
    ItemListView(AssistantModel& assistant, ExportPdf exportPdf, QWidget* parent = nullptr);
    ~ItemListView() override;

    ItemListModel& rows() const { return *rows_; }
    ItemRowsView& list() const { return *list_; }
    QLineEdit& filterField() const { return *filterField_; }
    QToolButton& clearFilterButton() const { return *clearFilter_; }
    ItemFilterMenu& filterMenu() const { return *filterMenu_; }
    SelectionBar& selectionBar() const { return *selectionBar_; }
    // The done-filter banner, its text and its "Show All".
    QWidget& doneBanner() const { return *doneBanner_; }
    QLabel& doneBannerText() const { return *doneBannerText_; }
    // The centred text in place of the list, and the empty folder's overlay.
    QLabel& placeholder() const { return *placeholder_; }
    QWidget& emptyFolderOverlay() const { return *emptyOverlay_; }

    // The row context menu's target paths: the clicked row, or the whole
    // selection when that row is part of it.
    QSet<QString> menuTargets(const QString& clickedPath) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildFilterRow();
    QWidget* buildDoneBanner();
    void buildEmptyOverlay();
    void filterTextChanged();
    void updateBanner();
    void updateContent();
    void updateEmptyOverlay();
    void viewSelectionChanged();
    void workspaceSelectionChanged();
    void selectedDocumentChanged();
    void applySelectionToView();
    void openSingleSelection();
    void showContextMenu(const QPoint& position);

    AssistantModel& assistant_;
    ExportPdf exportPdf_;
    Workspace& workspace_;
    ItemListModel* rows_ = nullptr;
    ItemRowsView* list_ = nullptr;
    ItemRowDelegate* delegate_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QToolButton* clearFilter_ = nullptr;
    ItemFilterMenu* filterMenu_ = nullptr;
    QWidget* doneBanner_ = nullptr;
    QLabel* doneBannerText_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QLabel* placeholder_ = nullptr;
    SelectionBar* selectionBar_ = nullptr;
    ListOverlay* emptyOverlay_ = nullptr;
    QLabel* emptyOverlayText_ = nullptr;
    FitSwitcher* emptyOverlayButtons_ = nullptr;
    // Set while the view's selection is being made to match the workspace's.
    bool applyingSelection_ = false;
    QMetaObject::Connection documentPath_;
};

}  // namespace agendo::ui
