/*
 * Toggles one repo in the shared favourites and paints itself from what they hold. A click only
 * edits the lists; the star, label and tooltip change when favoritesChanged comes back to refresh,
 * so buttons built over the same lists in other windows follow too.
 */
#include "views/sidebar/favorite_button.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "kit/view_texts.h"
#include "model/repo_lists.h"

namespace agendo::ui {

FavoriteButton::FavoriteButton(const QString& path, RepoLists& lists, QWidget* parent)
    : QToolButton(parent), path_(path), lists_(lists)
{
    setObjectName(QStringLiteral("favoriteRepo"));
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, [this] {
        if (isFavorite()) lists_.removeFavorite(path_);
        else lists_.addFavorite(path_);
    });
    connect(&lists, &RepoLists::favoritesChanged, this, &FavoriteButton::refresh);
    refresh();
}

bool FavoriteButton::isFavorite() const
{
    // contains compares whole strings, so the path as given must first take the normalized form
    // the favourites hold.
    return lists_.favorites().contains(RepoLists::normalize(path_));
}

void FavoriteButton::refresh()
{
    const bool favorite = isFavorite();
    const int size = fontMetrics().height();
    setIcon(QIcon(tintedPixmap(symbolIcon(favorite ? QStringLiteral("star.fill") : QStringLiteral("star")), QSize(size, size),
                               devicePixelRatioF(), paletteColor(favorite ? PaletteRole::yellow : PaletteRole::secondary, palette()))));
    const QString label = favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites");
    setAccessibleName(label);
    // A button made without a parent is its own window() here, so the key may not be found in the
    // constructor; showEvent refreshes again for that reason.
    const QKeySequence keys = windowShortcut(window(), favorite ? QStringLiteral("Remove Repo from Favorites")
                                                                : QStringLiteral("Add Repo to Favorites"));
    setToolTip(tooltipWithShortcut(label + QStringLiteral(" (⌘D)"), keys));
}

void FavoriteButton::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    // In its window now: the tooltip can name the window's key.
    refresh();
}

}  // namespace agendo::ui
