// The sidebar's text filter over an item list: a pure function of the items,
// the query and the files on disk, so it can run on any thread.
#pragma once

#include "agendo_core_types.h"

#include <QList>
#include <QString>

#include <filesystem>

namespace agendo::ui {

// The query as matched: spaces and tabs trimmed at both ends, lower-cased.
QString itemFilterQuery(const QString& filterText);

// The items whose title or id (lower-cased), status (as stored) or file text
// under `root` (lower-cased) contains the query, in order; all items for an
// empty query. A file that can't be read doesn't match.
QList<ItemSummary> filterItemsByText(const QList<ItemSummary>& items, const QString& filterText,
                                     const std::filesystem::path& root);

}  // namespace agendo::ui
