// The texts of the New Folder and New Item dialogs and the New Folder
// dialog's remembered checkbox. The dialogs themselves are the application's
// (Dialogs); what they say is decided here so that it can be tested without them.
#pragma once

#include "agendo_core_types.h"
#include "model/dialogs.h"

#include <QList>
#include <QString>

#include <optional>

namespace agendo::ui {

class DefaultsStore;

// "Features", "Bugs", "Tasks", "Mixed", "Other".
QString folderKindDisplayName(FolderKind kind);
// "Feature", "Bug", "Task".
QString itemTypeDisplayName(ItemType type);
// Feature, bug, task: the order of menus and the New Item dialog.
const QList<ItemType>& allItemTypes();

// One entry of the New Folder dialog's kind pop-up.
struct FolderKindChoice {
    QString label;
    // Nothing: the kind follows from the name.
    std::optional<FolderKind> kind;
};
// "Automatic (from the name)", then the four kinds a user can choose.
const QList<FolderKindChoice>& folderKindChoices();

QString newFolderMessage();
// The naming conventions, and the parent folder when there is one.
QString newFolderInformativeText(const std::optional<QString>& parent);
QString newFolderNamePlaceholder();
QString newFolderSubfoldersLabel();
// What the dialog will create for the name as typed, the checkbox and the
// chosen kind (nothing: automatic).
QString newFolderHint(const QString& typedName, bool withSubfolders, const std::optional<FolderKind>& chosenKind);

QString newItemMessage(const QList<ItemType>& allowed);
QString newItemInformativeText(const std::optional<QString>& target);
QString newItemTitlePlaceholder(const QList<ItemType>& allowed);

// Runs the New Folder dialog with the checkbox as the user last left it
// (checked at first) and remembers its state when the user creates a folder.
std::optional<NewFolderChoice> promptNewFolder(Dialogs& dialogs, DefaultsStore& store,
                                               const std::optional<QString>& parent);

}  // namespace agendo::ui
