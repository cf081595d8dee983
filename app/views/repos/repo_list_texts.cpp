/*
 * Builds the words and menu entries of a repo list as plain values, without touching a widget, the
 * disk or the lists. The callers pass in what they know of the row (missing, favourite, list
 * kind), and each text follows from that alone. The menu entries only carry the callbacks handed
 * over in the actions, so a test can check them without a window.
 */
#include "views/repos/repo_list_texts.h"

#include "kit/view_texts.h"

namespace agendo::ui {

QString repoListTitle(RepoListModel::Kind kind)
{
    return kind == RepoListModel::Kind::favorites ? QStringLiteral("Favorite Repos") : QStringLiteral("Recent Repos");
}

QString emptyRepoListText(RepoListModel::Kind kind)
{
    return kind == RepoListModel::Kind::favorites ? QStringLiteral("No favorite repos") : QStringLiteral("No recent repos");
}

QString repoRowTooltip(const QString& path, bool missing, bool openInSameWindow)
{
    if (missing) return path + QStringLiteral("\nThis folder no longer exists.");
    return path + (openInSameWindow ? QStringLiteral("\nClick to open it in this window; Alt-click for a new window.")
                                    : QStringLiteral("\nClick to open it in a new window; Alt-click to open it in this window."));
}

// Favourites get six entries, dividers included; recents get three more, "Remove from Recents" and
// a divider with "Clear Recents", so nine. A missing folder turns off only the entries that need
// it on disk.
QList<MenuEntry> repoRowMenu(RepoListModel::Kind kind, bool missing, bool favorite, const RepoMenuActions& actions)
{
    using Kind = MenuEntry::Kind;
    // "Open" passes false, not an empty choice, so the preference has no say here. The lambdas
    // copy the callback because the entries may outlive `actions`.
    QList<MenuEntry> menu{
        {Kind::action, QStringLiteral("Open"), !missing, {}, [open = actions.open] { open(false); }, {}},
        {Kind::action, QStringLiteral("Open in New Window"), !missing, {}, [open = actions.open] { open(true); }, {}},
        {Kind::action, favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites"), true, {},
         actions.toggleFavorite, {}},
    };
    if (kind == RepoListModel::Kind::recents)
        menu.append({Kind::action, QStringLiteral("Remove from Recents"), true, {}, actions.removeRecent, {}});
    menu.append(MenuEntry::divider());
    menu.append({Kind::action, revealInFileManagerTitle, !missing, {}, actions.reveal, {}});
    menu.append({Kind::action, QStringLiteral("Copy Path"), true, {}, actions.copyPath, {}});
    if (kind == RepoListModel::Kind::recents) {
        menu.append(MenuEntry::divider());
        menu.append({Kind::action, QStringLiteral("Clear Recents"), true, {}, actions.clearRecents, {}});
    }
    return menu;
}

}  // namespace agendo::ui
