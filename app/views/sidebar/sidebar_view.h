// The window's left pane: the header, the set-up and plans-migration banners
// and the duplicates banner while they apply, then a split of the tab picker
// over the folder list or a repo list (upper) and the item list (lower). The
// folder list, the two folder banners and the drop handling of the header
// are handed in, so the frame knows nothing of how folders are shown. Main
// thread only.
#pragma once

#include "views/item/menu_entries.h"
#include "views/sidebar/sidebar_header.h"

#include <QWidget>

class QSplitter;
class QStackedWidget;

namespace agendo::ui {

class AppSettings;
class AssistantModel;
class DuplicatesBanner;
class ItemListView;
class RepoListView;
class RepoLists;
class SidebarTabPicker;

struct SidebarParts {
    // Shown under the Folders tab; nothing leaves that tab empty.
    QWidget* folderList = nullptr;
    // Between the header and the duplicates banner, in order; each shows and hides itself.
    QList<QWidget*> banners;
    SidebarHeader::DropHandler dropOnTop;
    // The item list's Export as PDF.
    ExportPdf exportPdf;
};

class SidebarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int upperMinimum = 120;
    static constexpr int upperIdeal = 220;
    static constexpr int lowerMinimum = 160;

    SidebarView(AssistantModel& assistant, AppSettings& settings, RepoLists& lists, SidebarParts parts,
                QWidget* parent = nullptr);

    SidebarHeader& header() const { return *header_; }
    DuplicatesBanner& duplicatesBanner() const { return *duplicates_; }
    SidebarTabPicker& tabPicker() const { return *tabs_; }
    QStackedWidget& upperPane() const { return *upper_; }
    RepoListView& favorites() const { return *favorites_; }
    RepoListView& recents() const { return *recents_; }
    ItemListView& itemList() const { return *items_; }
    QSplitter& split() const { return *split_; }

private:
    void showTab();

    Workspace& workspace_;
    AppSettings& settings_;
    SidebarHeader* header_ = nullptr;
    DuplicatesBanner* duplicates_ = nullptr;
    SidebarTabPicker* tabs_ = nullptr;
    QStackedWidget* upper_ = nullptr;
    RepoListView* favorites_ = nullptr;
    RepoListView* recents_ = nullptr;
    ItemListView* items_ = nullptr;
    QSplitter* split_ = nullptr;
};

}  // namespace agendo::ui
