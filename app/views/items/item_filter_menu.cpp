/*
 * Shows the workspace's item filter as a button icon and sets it from a popup menu. The state
 * itself lives in the workspace: choosing an entry calls `setItemFilter`, and the button redraws
 * when `itemFilterChanged` comes back. The menu is filled anew at each opening, so its counts and
 * check need no signals of their own. The workspace and the row model are held by reference and
 * must outlive the button.
 */
#include "views/items/item_filter_menu.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "kit/view_texts.h"
#include "model/item_filters.h"
#include "model/workspace.h"
#include "views/items/item_list_model.h"
#include "views/items/item_list_texts.h"

#include <QEvent>
#include <QMenu>

namespace agendo::ui {

ItemFilterMenu::ItemFilterMenu(Workspace& workspace, const ItemListModel& rows, QWidget* parent)
    : QToolButton(parent), workspace_(workspace), rows_(rows)
{
    setObjectName(QStringLiteral("itemFilter"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    // No menu indicator: the icon is the whole face.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(this);
    setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &ItemFilterMenu::rebuildMenu);
    connect(&workspace, &Workspace::itemFilterChanged, this, &ItemFilterMenu::refresh);
    // Fills the menu once now, so that it is not empty before its first `aboutToShow`.
    rebuildMenu();
    refresh();
}

QStringList ItemFilterMenu::entryTitles() const
{
    QStringList titles;
    // Both counts cover the folder's items whatever the filter hides, so the open count can be had
    // by subtraction.
    for (ItemFilter filter : allItemFilters)
        titles.append(itemFilterEntry(filter, workspace_.items().size(), rows_.finishedCount()));
    return titles;
}

void ItemFilterMenu::rebuildMenu()
{
    QMenu* entries = menu();
    // Clearing also deletes the old actions, which the menu owns, and their connections with them.
    entries->clear();
    const QStringList titles = entryTitles();
    for (qsizetype i = 0; i < qsizetype(allItemFilters.size()); ++i) {
        const ItemFilter filter = allItemFilters[std::size_t(i)];
        QAction* action = entries->addAction(titles[i]);
        if (filter == workspace_.itemFilter()) action->setIcon(symbolIcon(QStringLiteral("checkmark")));
        connect(action, &QAction::triggered, &workspace_, [this, filter] { workspace_.setItemFilter(filter); });
    }
}

void ItemFilterMenu::refresh()
{
    const bool narrowing = workspace_.itemFilter() != ItemFilter::all;
    const QString symbol = narrowing ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                                     : QStringLiteral("line.3.horizontal.decrease.circle");
    const int size = fontMetrics().height();
    setIcon(QIcon(tintedPixmap(symbolIcon(symbol), QSize(size, size), devicePixelRatioF(),
                               paletteColor(narrowing ? PaletteRole::accent : PaletteRole::secondary, palette()))));
    setIconSize(QSize(size, size));
    setAccessibleName(QStringLiteral("Item filter: ") + itemFilterName(workspace_.itemFilter()));
    QString help = QStringLiteral("Show all items, only open ones, or only done ones");
    if (const QKeySequence keys = windowShortcut(window(), QStringLiteral("Hide Done Items")); !keys.isEmpty())
        help += QStringLiteral(" (%1 hides done items)").arg(keys.toString(QKeySequence::NativeText));
    setToolTip(help);
}

void ItemFilterMenu::showEvent(QShowEvent* event)
{
    QToolButton::showEvent(event);
    // By now the button sits in its real window, where the tooltip's shortcut is looked up; the
    // constructor may have run before that.
    refresh();
}

void ItemFilterMenu::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The tint is baked into the pixmap, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange) refresh();
}

}  // namespace agendo::ui
