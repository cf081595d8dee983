// What a repo list says: its title, its empty text, a row's tooltip and the
// row's context menu.
#pragma once

#include "views/item/menu_entries.h"
#include "views/repos/repo_list_model.h"

#include <QString>

namespace agendo::ui {

QString repoListTitle(RepoListModel::Kind kind);
QString emptyRepoListText(RepoListModel::Kind kind);
QString repoRowTooltip(const QString& path, bool missing, bool openInSameWindow);

// What the menu entries do, so that tests can see the calls.
struct RepoMenuActions {
    std::function<void(std::optional<bool> newWindow)> open;
    std::function<void()> toggleFavorite;
    std::function<void()> removeRecent;
    std::function<void()> reveal;
    std::function<void()> copyPath;
    std::function<void()> clearRecents;
};
QList<MenuEntry> repoRowMenu(RepoListModel::Kind kind, bool missing, bool favorite, const RepoMenuActions& actions);

}  // namespace agendo::ui
