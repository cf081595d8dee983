// The user-interface side of the core's item filter: the order in which menus
// list the filters, and the raw strings that menu commands carry.
#pragma once

#include "agendo_core_types.h"

#include <QString>

#include <array>
#include <optional>

namespace agendo::ui {

inline constexpr std::array<ItemFilter, 3> allItemFilters{ItemFilter::all, ItemFilter::open, ItemFilter::done};

// "all", "open" or "done", matched exactly; anything else is no filter.
std::optional<ItemFilter> itemFilterFromRawValue(const QString& raw);
QString rawValue(ItemFilter filter);

}  // namespace agendo::ui
