/*
 * Turns the state of a folder, a spec or a repo into the symbols, colour roles and strings shown
 * for it. Nothing is stored here: apart from a kind's display name, each result is built from the
 * arguments alone. The three set-up functions read the same SetupState and belong together, as
 * SetupBanner::refresh calls them, so that title, button and tooltip agree.
 */
#include "views/folders/folder_texts.h"

#include "model/creation_prompts.h"


namespace agendo::ui {

QString folderKindSymbol(FolderKind kind)
{
    switch (kind) {
    case FolderKind::features: return QStringLiteral("lightbulb.fill");
    case FolderKind::bugs: return QStringLiteral("ladybug.fill");
    case FolderKind::tasks: return QStringLiteral("checklist");
    case FolderKind::mixed: return QStringLiteral("square.stack.3d.up.fill");
    case FolderKind::other: break;
    }
    // Reached by FolderKind::other and by a value outside the enumeration; with no default label a
    // compiler can warn when a new kind is left out.
    return QStringLiteral("folder");
}

PaletteRole folderKindColorRole(FolderKind kind)
{
    switch (kind) {
    case FolderKind::features: return PaletteRole::yellow;
    case FolderKind::bugs: return PaletteRole::red;
    case FolderKind::tasks: return PaletteRole::teal;
    case FolderKind::mixed: return PaletteRole::purple;
    case FolderKind::other: break;
    }
    return PaletteRole::tertiary;
}

QString countLabel(const FolderNode& folder)
{
    QStringList parts;
    if (folder.featureCount) parts.append(QString::number(folder.featureCount) + u'F');
    if (folder.bugCount) parts.append(QString::number(folder.bugCount) + u'B');
    if (folder.unknownCount) parts.append(QString::number(folder.unknownCount) + u'?');
    // Zero counts leave no part behind, so 3 features, 0 bugs and 2 unknown items give "3F 2?",
    // and a folder with none gives an empty string.
    return parts.join(u' ');
}

QString folderHelp(const FolderNode& folder)
{
    if (!folder.isAgendo) return folder.relPath + QStringLiteral(" — not an agendo folder");
    QString found = QStringLiteral("found by its items");
    if (folder.detectedBy == u"marker") found = QStringLiteral("marked by .agendo.toml");
    else if (folder.detectedBy == u"name") found = QStringLiteral("found by its name");
    // All three values go in with one arg() call, so a "%2" inside a path stays as it is instead
    // of being replaced by the next value.
    return QStringLiteral("%1 — %2, %3").arg(folder.relPath, folderKindDisplayName(folder.kind), found);
}

QString specRowHelp(const SpecFile& spec)
{
    if (spec.dir.isEmpty()) return QStringLiteral("The repo's spec: what is being built. Click to open.");
    return QStringLiteral("The spec of “%1”. Click to open.").arg(spec.dir);
}

bool specOffersPlansFolder(const SpecFile& spec)
{
    return !spec.dir.isEmpty() && !spec.hasAgendoFolder;
}

QString specPlansButtonHelp(const SpecFile& spec)
{
    return QStringLiteral("“%1” has no agendo folder. Click to create %1/.plans with features, bugs and tasks folders.")
        .arg(spec.dir);
}

QString specPlansButtonName(const SpecFile& spec)
{
    return QStringLiteral("Create a plans folder for ") + spec.dir;
}

QString setupBannerTitle(SetupState state)
{
    if (state.hasSpec) return QStringLiteral("No agendo folder yet.");
    if (state.hasAgendoFolder) return QStringLiteral("No spec.md yet.");
    return QStringLiteral("No spec.md or agendo folder yet.");
}

QString setupBannerButtonTitle(SetupState state)
{
    // Only a missing spec by itself gets the narrower label; with both missing, or just the agendo
    // folder, the button says "Set Up".
    return !state.hasSpec && state.hasAgendoFolder ? QStringLiteral("Add spec.md") : QStringLiteral("Set Up");
}

QString setupBannerHelp(SetupState state)
{
    QStringList parts;
    if (!state.hasSpec) parts.append(QStringLiteral("spec.md at the top of the repo (what you are building)"));
    if (!state.hasAgendoFolder)
        parts.append(QStringLiteral(".plans/ with features, bugs and tasks folders and agent instructions"));
    return QStringLiteral("Creates ") + parts.join(QStringLiteral(" and ")) + u'.';
}

}  // namespace agendo::ui
