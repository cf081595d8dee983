// What the item list shows besides its rows, worked out from plain values so
// that the views only lay it out: the state badge's icons, a row's description
// to screen readers, the selection bar's count and buttons, the done-filter
// banner, the filter menu's entries, the empty folder's new-item buttons and
// the placeholders.
#pragma once

#include "agendo_core_types.h"
#include "kit/palette_roles.h"

#include <QList>
#include <QString>

#include <optional>

namespace agendo::ui {

struct BadgeIcon {
    QString symbol;
    PaletteRole color;
    // Tooltip and accessible name alike.
    QString text;

    bool operator==(const BadgeIcon&) const = default;
};

// The fields alone decide, exactly as written; the status is not looked at.
// A bug's fix icon comes before its verified seal.
QList<BadgeIcon> progressBadge(const std::optional<ItemType>& type, const std::optional<QString>& implementation,
                               const std::optional<QString>& fix, const std::optional<bool>& verified,
                               const std::optional<bool>& done);
QList<BadgeIcon> progressBadge(const ItemSummary& item);

// What a screen reader hears of a row besides its id and title: the marks its top line and its
// checklist bar show, in words ("in-progress, Partly implemented, Not approved, 1 attachment").
QString itemRowDescription(const ItemSummary& item, bool notApproved);

// The multiple selection's bar: `typed` selected items have a type, of which
// `unapproved` are not approved.
struct SelectionBarState {
    QString countText;
    bool approveEnabled;
    QString approveHelp;
    bool withdrawEnabled;
    QString withdrawHelp;
};
SelectionBarState selectionBarState(qsizetype selectedCount, qsizetype typed, qsizetype unapproved);

// The banner above a status-filtered list: nothing for the filter `all`.
// `hidden` counts the items the filter `open` hides.
std::optional<QString> doneFilterBannerText(ItemFilter filter, qsizetype hidden);

// "All Items", "Open Items (Hide Done)", "Done Items Only".
QString itemFilterName(ItemFilter filter);
// The filter menu's entry: the name and its count of `items`, of which `finished` are done.
QString itemFilterEntry(ItemFilter filter, qsizetype items, qsizetype finished);

// The new-item buttons of an empty agendo folder of `kind`, in order.
QList<ItemType> newItemTypes(FolderKind kind);
// "New Feature…", "New Bug…", "New Task…".
QString newItemButtonTitle(ItemType type);

// What the list area says instead of rows: nothing for an agendo folder.
std::optional<QString> itemListPlaceholder(const FolderNode* selectedFolder);

}  // namespace agendo::ui
