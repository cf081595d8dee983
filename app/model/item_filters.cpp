/*
 * Looks a string up by comparing it with each listed filter's raw string, so both directions share
 * one set of spellings.
 */
#include "model/item_filters.h"

namespace agendo::ui {

std::optional<ItemFilter> itemFilterFromRawValue(const QString& raw)
{
    for (ItemFilter filter : allItemFilters) {
        if (raw == rawValue(filter)) return filter;
    }
    return std::nullopt;
}

QString rawValue(ItemFilter filter)
{
    switch (filter) {
    case ItemFilter::all: return QStringLiteral("all");
    case ItemFilter::open: return QStringLiteral("open");
    case ItemFilter::done: return QStringLiteral("done");
    }
    Q_UNREACHABLE();
}

}  // namespace agendo::ui
