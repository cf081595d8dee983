/*
 * Turns item fields, counts and enum values into the words, icons and button states of the item
 * list. The functions keep no state and touch neither widgets nor the workspace. Some build on
 * others: a row's description takes its progress words from `progressBadge`, and a filter entry
 * its name from `itemFilterName`. The enum switches have no default, and the return after them
 * covers a value outside the enumerators.
 */
#include "views/items/item_list_texts.h"

namespace agendo::ui {
namespace {

// Zero takes the plural too: "0 done items", but "1 done item".
QString plural(qsizetype count) { return count == 1 ? QString() : QStringLiteral("s"); }

}  // namespace

QList<BadgeIcon> progressBadge(const std::optional<ItemType>& type, const std::optional<QString>& implementation,
                               const std::optional<QString>& fix, const std::optional<bool>& verified,
                               const std::optional<bool>& done)
{
    if (!type) return {};
    switch (*type) {
    case ItemType::feature:
        // An empty optional equals no string, so a missing field ends in no icon, as does an
        // unknown or differently cased value.
        if (implementation == u"done")
            return {{QStringLiteral("checkmark.circle.fill"), PaletteRole::green, QStringLiteral("Implemented")}};
        if (implementation == u"partial")
            return {{QStringLiteral("circle.lefthalf.filled"), PaletteRole::blue, QStringLiteral("Partly implemented")}};
        return {};
    case ItemType::bug: {
        QList<BadgeIcon> icons;
        if (fix == u"fixed")
            icons.append({QStringLiteral("wrench.and.screwdriver.fill"), PaletteRole::green, QStringLiteral("Fixed")});
        else if (fix == u"in-progress")
            icons.append({QStringLiteral("wrench.and.screwdriver"), PaletteRole::blue, QStringLiteral("Fix in progress")});
        else if (fix == u"wont-fix")
            icons.append({QStringLiteral("nosign"), PaletteRole::gray, QStringLiteral("Won't fix")});
        // Independent of the fix state: a bug with `fix` "fixed" and `verified` true gets two
        // icons, one with just `verified` true gets the seal alone.
        if (verified.value_or(false))
            icons.append({QStringLiteral("checkmark.seal.fill"), PaletteRole::green, QStringLiteral("Verified")});
        return icons;
    }
    case ItemType::task:
        if (done.value_or(false)) return {{QStringLiteral("checkmark.circle.fill"), PaletteRole::green, QStringLiteral("Done")}};
        return {};
    }
    return {};
}

QList<BadgeIcon> progressBadge(const ItemSummary& item)
{
    return progressBadge(item.itemType, item.implementation, item.fix, item.verified, item.done);
}

QString itemRowDescription(const ItemSummary& item, bool notApproved)
{
    QStringList parts;
    if (item.status) parts << *item.status;
    for (const BadgeIcon& icon : progressBadge(item)) parts << icon.text;
    if (notApproved) parts << QStringLiteral("Not approved");
    if (item.attachmentCount > 0)
        parts << QStringLiteral("%1 attachment%2").arg(item.attachmentCount).arg(item.attachmentCount == 1 ? "" : "s");
    // Left out without a checklist, so that "0 of 0" is never read out.
    if (item.taskCount > 0)
        parts << QStringLiteral("%1 of %2 checklist items done").arg(item.doneCount).arg(item.taskCount);
    return parts.join(QStringLiteral(", "));
}

// `unapproved` must not exceed `typed`, or the approved count goes negative. With 5 selected, 3
// typed and 1 unapproved, approved is 2: the bar says "5 selected", offers to approve 1 item and
// to withdraw approval for 2 items. With no typed items both buttons are off.
SelectionBarState selectionBarState(qsizetype selectedCount, qsizetype typed, qsizetype unapproved)
{
    const qsizetype approved = typed - unapproved;
    return {
        QStringLiteral("%1 selected").arg(selectedCount),
        unapproved > 0,
        unapproved > 0 ? QStringLiteral("Approve %1 item%2 for implementation (⌥⌘A)").arg(unapproved).arg(plural(unapproved))
                       : QStringLiteral("All selected items are approved."),
        unapproved != typed,
        unapproved == typed ? QStringLiteral("None of the selected items are approved.")
                            : QStringLiteral("Withdraw approval for %1 item%2").arg(approved).arg(plural(approved)),
    };
}

std::optional<QString> doneFilterBannerText(ItemFilter filter, qsizetype hidden)
{
    switch (filter) {
    case ItemFilter::all: return std::nullopt;
    case ItemFilter::open: return QStringLiteral("%1 done item%2 hidden").arg(hidden).arg(plural(hidden));
    case ItemFilter::done: return QStringLiteral("Showing done items only");
    }
    return std::nullopt;
}

QString itemFilterName(ItemFilter filter)
{
    switch (filter) {
    case ItemFilter::all: return QStringLiteral("All Items");
    case ItemFilter::open: return QStringLiteral("Open Items (Hide Done)");
    case ItemFilter::done: return QStringLiteral("Done Items Only");
    }
    return {};
}

QString itemFilterEntry(ItemFilter filter, qsizetype items, qsizetype finished)
{
    // For 12 items with 5 finished the counts are 12 for all, 7 for open and 5 for done.
    // `finished` must be counted among the same `items`.
    const qsizetype count = filter == ItemFilter::all ? items : filter == ItemFilter::open ? items - finished : finished;
    return QStringLiteral("%1 (%2)").arg(itemFilterName(filter)).arg(count);
}

QList<ItemType> newItemTypes(FolderKind kind)
{
    switch (kind) {
    case FolderKind::features: return {ItemType::feature};
    case FolderKind::bugs: return {ItemType::bug};
    case FolderKind::tasks: return {ItemType::task};
    case FolderKind::mixed: return {ItemType::feature, ItemType::bug, ItemType::task};
    // No buttons for this kind; `ItemListView` then hides the row that would hold them.
    case FolderKind::other: return {};
    }
    return {};
}

QString newItemButtonTitle(ItemType type)
{
    switch (type) {
    case ItemType::feature: return QStringLiteral("New Feature…");
    case ItemType::bug: return QStringLiteral("New Bug…");
    case ItemType::task: return QStringLiteral("New Task…");
    }
    return {};
}

// Null stands for no selected folder and is tested first, as the later lines read the folder.
std::optional<QString> itemListPlaceholder(const FolderNode* selectedFolder)
{
    if (!selectedFolder) return QStringLiteral("Select an agendo folder");
    if (!selectedFolder->isAgendo)
        return QStringLiteral("“%1” isn't an agendo folder.\nRight-click it to make it one.").arg(selectedFolder->name);
    return std::nullopt;
}

}  // namespace agendo::ui
