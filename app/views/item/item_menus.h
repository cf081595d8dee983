// The item list's context menus: one for a single item and one for two or
// more. They read the workspace as it is when the menu is built and call its
// operations; copying ids and revealing files go to the desktop directly.
// Main thread only.
#pragma once

#include "agendo_core_types.h"
#include "views/item/menu_entries.h"

#include <QList>

#include <optional>

namespace agendo::ui {

class AssistantModel;
class Workspace;

// Whether an agendo folder of `kind` takes an item of `type` (nothing: untyped).
bool folderTakes(FolderKind kind, const std::optional<ItemType>& type);

// Complete with AI on the document at `mdPath`, which is opened as the selected tab first.
std::function<void()> completeWithAIAction(AssistantModel& assistant, const QString& mdPath);

// "Export as PDF…" of the document at `mdPath`.
MenuEntry exportPdfEntry(const ExportPdf& exportPdf, const QString& mdPath);

QList<MenuEntry> itemMenu(AssistantModel& assistant, const ItemSummary& item, const ExportPdf& exportPdf);
// `items` in list order, two or more.
QList<MenuEntry> bulkMenu(AssistantModel& assistant, const QList<ItemSummary>& items);

// "%1 Item" or "%1 Items", and so on.
QString countedNoun(qsizetype count, const QString& noun);

}  // namespace agendo::ui
