/*
 * Stacks the header, the banners and a splitter in one column and switches the upper pane to the
 * tab named in the settings. The tab picker and the stack don't know each other: both listen to
 * sidebarTabChanged, so a tab set from elsewhere moves them together. The widgets made here start
 * without parents and are owned once a layout, stack or splitter takes them in.
 */
#include "views/sidebar/sidebar_view.h"

#include "model/app_settings.h"
#include "model/assistant/assistant_model.h"
#include "model/workspace.h"
#include "views/items/item_list_view.h"
#include "views/repos/repo_list_view.h"
#include "views/sidebar/duplicates_banner.h"
#include "views/sidebar/sidebar_tab_picker.h"

#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace agendo::ui {

SidebarView::SidebarView(AssistantModel& assistant, AppSettings& settings, RepoLists& lists, SidebarParts parts,
                         QWidget* parent)
    : QWidget(parent), workspace_(assistant.workspace()), settings_(settings)
{
    setObjectName(QStringLiteral("sidebarView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new SidebarHeader(workspace_, settings, lists, std::move(parts.dropOnTop));
    column->addWidget(header_);
    for (QWidget* banner : parts.banners) column->addWidget(banner);
    duplicates_ = new DuplicatesBanner(workspace_);
    column->addWidget(duplicates_);

    auto* upper = new QWidget;
    upper->setMinimumHeight(upperMinimum);
    auto* upperColumn = new QVBoxLayout(upper);
    upperColumn->setContentsMargins(0, 0, 0, 0);
    upperColumn->setSpacing(0);
    tabs_ = new SidebarTabPicker(settings);
    upperColumn->addWidget(tabs_);
    upper_ = new QStackedWidget;
    // The page order must match SidebarTab, as showTab uses the enum value as index. The blank
    // page keeps favourites at 1 and recents at 2 when no folder list is given.
    upper_->addWidget(parts.folderList ? parts.folderList : new QWidget);
    favorites_ = new RepoListView(RepoListModel::Kind::favorites, lists, workspace_.rootPath(), settings);
    recents_ = new RepoListView(RepoListModel::Kind::recents, lists, workspace_.rootPath(), settings);
    upper_->addWidget(favorites_);
    upper_->addWidget(recents_);
    upperColumn->addWidget(upper_, 1);

    items_ = new ItemListView(assistant, std::move(parts.exportPdf));
    items_->setMinimumHeight(lowerMinimum);
    split_ = new QSplitter(Qt::Vertical);
    split_->setObjectName(QStringLiteral("sidebarSplit"));
    split_->addWidget(upper);
    split_->addWidget(items_);
    // With collapsing off, a drag of the handle stops at the minimum heights, 120 above and 160
    // below.
    split_->setCollapsible(0, false);
    split_->setCollapsible(1, false);
    split_->setStretchFactor(1, 1);
    split_->setSizes({upperIdeal, 10'000});
    column->addWidget(split_, 1);

    connect(&settings, &AppSettings::sidebarTabChanged, this, &SidebarView::showTab);
    showTab();
}

void SidebarView::showTab()
{
    // Read from the settings, not from the signal's argument, so the constructor can call this
    // before any signal.
    upper_->setCurrentIndex(int(settings_.sidebarTab()));
}

}  // namespace agendo::ui
