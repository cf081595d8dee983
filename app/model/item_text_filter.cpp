/*
 * Normalises the query once, then keeps the items that match it in their original order. Each
 * item's fields in memory are tried before its file is read, so the disk is touched only when
 * title, id and status all fail.
 */
#include "model/item_text_filter.h"

#include "model/blank_trim.h"
#include "model/disk_file.h"

namespace agendo::ui {
namespace {

bool bodyContains(const std::filesystem::path& file, const QString& query)
{
    const std::optional<DiskText> disk = readDiskText(file);
    return disk && disk->text.toLower().contains(query);
}

// `query` must already be lower-cased, since only the item's side is lowered here: "Login" in a
// title is found by "login".
bool matches(const ItemSummary& item, const QString& query, const std::filesystem::path& root)
{
    if (item.title.toLower().contains(query)) return true;
    if (item.id && item.id->toLower().contains(query)) return true;
    if (item.status && item.status->contains(query)) return true;
    return bodyContains(root / item.mdPath.toStdString(), query);
}

}  // namespace

QString itemFilterQuery(const QString& filterText)
{
    return trimmedOfBlanks(filterText).toLower();
}

QList<ItemSummary> filterItemsByText(const QList<ItemSummary>& items, const QString& filterText,
                                     const std::filesystem::path& root)
{
    const QString query = itemFilterQuery(filterText);
    if (query.isEmpty()) return items;
    QList<ItemSummary> kept;
    for (const ItemSummary& item : items) {
        if (matches(item, query, root)) kept.append(item);
    }
    return kept;
}

}  // namespace agendo::ui
