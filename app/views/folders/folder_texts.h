// What the folder list and its banners say and show for a folder, a spec or
// the repo's set-up state: kind symbols and colours, count labels, tooltips
// and banner texts. Plain functions, so they can be checked without a view.
#pragma once

#include "agendo_core_types.h"
#include "kit/palette_roles.h"

#include <QString>

namespace agendo::ui {

QString folderKindSymbol(FolderKind kind);
PaletteRole folderKindColorRole(FolderKind kind);
// Specs are drawn in one colour throughout the window.
inline constexpr PaletteRole specColorRole = PaletteRole::teal;

// "3F 1B 2?": features, bugs and unknown items, each only when not zero; tasks are not counted.
QString countLabel(const FolderNode& folder);
// "<relPath> — <Kind>, <how it was found>", or "<relPath> — not an agendo folder".
QString folderHelp(const FolderNode& folder);

QString specRowHelp(const SpecFile& spec);
// A component spec whose folder has no agendo folder offers to make one from its row.
bool specOffersPlansFolder(const SpecFile& spec);
QString specPlansButtonHelp(const SpecFile& spec);
QString specPlansButtonName(const SpecFile& spec);

// What the repo lacks, as the set-up banner tells it.
struct SetupState {
    bool hasSpec = false;
    bool hasAgendoFolder = false;
};
QString setupBannerTitle(SetupState state);
QString setupBannerButtonTitle(SetupState state);
QString setupBannerHelp(SetupState state);

}  // namespace agendo::ui
