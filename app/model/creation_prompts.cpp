/*
 * Supplies the wording of the New Folder and New Item dialogs and runs the New Folder dialog
 * around one stored setting. The text functions depend only on their arguments, so a dialog can
 * ask for the hint again whenever the name, the checkbox or the kind changes. Only promptNewFolder
 * touches the store, reading the checkbox state before the dialog and writing it afterwards.
 */
#include "model/creation_prompts.h"

#include "agendo_core_wrappers.h"
#include "model/blank_trim.h"
#include "model/defaults_store.h"

namespace agendo::ui {
namespace {

// The state is saved under this name; with another name the saved state would no longer be found
// and the box would start checked again.
const QString subfoldersKey = QStringLiteral("newFolder.subfolders");

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

}  // namespace

QString folderKindDisplayName(FolderKind kind)
{
    // Without a default label a compiler can warn about a new enumerator that has no name here.
    // The return after the switch serves values outside the enum.
    switch (kind) {
    case FolderKind::features: return QStringLiteral("Features");
    case FolderKind::bugs: return QStringLiteral("Bugs");
    case FolderKind::tasks: return QStringLiteral("Tasks");
    case FolderKind::mixed: return QStringLiteral("Mixed");
    case FolderKind::other: return QStringLiteral("Other");
    }
    return {};
}

QString itemTypeDisplayName(ItemType type)
{
    switch (type) {
    case ItemType::feature: return QStringLiteral("Feature");
    case ItemType::bug: return QStringLiteral("Bug");
    case ItemType::task: return QStringLiteral("Task");
    }
    return {};
}

const QList<ItemType>& allItemTypes()
{
    static const QList<ItemType> types{ItemType::feature, ItemType::bug, ItemType::task};
    return types;
}

const QList<FolderKindChoice>& folderKindChoices()
{
    // FolderKind::other has a display name but no entry, so it can't be picked. The labels come
    // from the same function as the hint's, which keeps the two in step.
    static const QList<FolderKindChoice> choices{
        {QStringLiteral("Automatic (from the name)"), std::nullopt},
        {folderKindDisplayName(FolderKind::features), FolderKind::features},
        {folderKindDisplayName(FolderKind::bugs), FolderKind::bugs},
        {folderKindDisplayName(FolderKind::tasks), FolderKind::tasks},
        {folderKindDisplayName(FolderKind::mixed), FolderKind::mixed},
    };
    return choices;
}

QString newFolderMessage()
{
    return QStringLiteral("New Agendo Folder");
}

QString newFolderInformativeText(const std::optional<QString>& parent)
{
    QString text = QStringLiteral(
        "Conventional names set the kind automatically: bugs, issues and bug reports hold bugs; features, plans and "
        "specs hold features; backlog and tickets hold both.");
    if (parent) text += QStringLiteral("\n\nInside %1.").arg(quoted(*parent));
    return text;
}

QString newFolderNamePlaceholder()
{
    return QStringLiteral("Folder name, e.g. planning");
}

QString newFolderSubfoldersLabel()
{
    return QStringLiteral("Create plans, bugs and tasks sub-folders");
}

QString newFolderHint(const QString& typedName, bool withSubfolders, const std::optional<FolderKind>& chosenKind)
{
    // The checkbox outranks the chosen kind: with sub-folders the hint names them whatever
    // chosenKind holds. A name of blanks alone reads as "the folder".
    if (withSubfolders) {
        const QString name = trimmedOfBlanks(typedName);
        return QStringLiteral("Creates %1 with plans (features), bugs and tasks inside it.")
            .arg(name.isEmpty() ? QStringLiteral("the folder") : quoted(name));
    }
    // An explicit choice leaves nothing to derive from the name, so the hint is empty.
    if (chosenKind) return {};
    // A name that suggests no kind counts as mixed, and the hint then reads "Will hold: Mixed".
    const FolderKind suggested = kindForFolderName(typedName).value_or(FolderKind::mixed);
    return QStringLiteral("Will hold: ") + folderKindDisplayName(suggested);
}

QString newItemMessage(const QList<ItemType>& allowed)
{
    // A single allowed type is named, as in "New Bug"; several types, or an empty list, give "New
    // Item".
    if (allowed.size() == 1) return QStringLiteral("New ") + itemTypeDisplayName(allowed.first());
    return QStringLiteral("New Item");
}

QString newItemInformativeText(const std::optional<QString>& target)
{
    // Both variants end in a space because the next sentence is joined on directly.
    const QString where =
        target ? QStringLiteral("In %1. ").arg(quoted(*target)) : QStringLiteral("In the matching folder of .plans/. ");
    return where + QStringLiteral(
                       "It gets a new id (like FEAT-sweet-salmon-46TF) and its own folder for images and attachments.");
}

QString newItemTitlePlaceholder(const QList<ItemType>& allowed)
{
    // Matches only a list of exactly one bug; bug among other types gets the plain "Title".
    if (allowed == QList<ItemType>{ItemType::bug}) {
        return QStringLiteral("What goes wrong, e.g. Crash when saving an empty file");
    }
    return QStringLiteral("Title");
}

std::optional<NewFolderChoice> promptNewFolder(Dialogs& dialogs, DefaultsStore& store,
                                               const std::optional<QString>& parent)
{
    const NewFolderPrompt prompt{parent, store.boolValue(subfoldersKey).value_or(true)};
    std::optional<NewFolderChoice> choice = dialogs.runNewFolder(prompt);
    // When no choice comes back the stored state stays as it was, even if the box was toggled in
    // the dialog.
    if (choice) store.setBool(subfoldersKey, choice->withSubfolders);
    return choice;
}

}  // namespace agendo::ui
