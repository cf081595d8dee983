// The text an item row carries when it is dragged, which a folder row reads
// back as a request to move that item there.
#pragma once

#include <QString>

#include <optional>

namespace agendo::ui {

inline const QString itemDragPrefix = QStringLiteral("agendo-item:");

QString itemDragPayload(const QString& mdPath);
// The Markdown path a dropped text names: the rest after the prefix, colons
// and all; nothing for any other text.
std::optional<QString> draggedItemPath(const QString& payload);

}  // namespace agendo::ui
