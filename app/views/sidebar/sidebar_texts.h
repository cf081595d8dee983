// What the sidebar frame says and offers: the duplicates banner's text and
// tooltip, the "+" menu for the repo's state, the header's tooltips.
#pragma once

#include "agendo_core_types.h"
#include "views/item/menu_entries.h"

#include <QList>
#include <QString>

namespace agendo::ui {

class Workspace;

// "1 duplicate id", "2 duplicate ids": ids, not the items that share them.
QString duplicatesBannerText(const QList<DuplicateId>& duplicates);
// One line per id: the id, ": " and its paths joined with ", ".
QString duplicatesBannerTooltip(const QList<DuplicateId>& duplicates);

// The "+" menu as the workspace stands: New spec.md is off while the repo has
// its own spec; Set Up is there only while the spec or every agendo folder is missing.
QList<MenuEntry> newMenu(Workspace& workspace);

QString repoNameTooltip(const QString& rootPath);
inline const QString gitWarningTooltip =
    QStringLiteral("This folder isn't a git repository. Agendo Scoutry works, but nothing is versioned.");

}  // namespace agendo::ui
