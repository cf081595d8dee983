/*
 * Offers to create the repo's missing spec or agendo folder. Clicks go to the workspace, whose
 * four connected signals lead back to refresh. That rebuilds the texts from the current state and
 * then applies the visibility the workspace decides.
 */
#include "views/folders/setup_banner.h"

#include "model/workspace.h"
#include "views/folders/folder_texts.h"

namespace agendo::ui {

SetupBanner::SetupBanner(Workspace& workspace, QWidget* parent)
    : SidebarBanner({QStringLiteral("scroll.fill"), specColorRole, specColorRole, 0.12},
                    QStringLiteral("Hide for this repo. The + menu can still set it up."), parent),
      workspace_(workspace)
{
    setObjectName(QStringLiteral("setupBanner"));
    connect(this, &SidebarBanner::actionClicked, this, [this] { workspace_.initialize(std::nullopt); });
    connect(this, &SidebarBanner::hideClicked, this, [this] { workspace_.dismissSetupBanner(); });
    for (auto changed : {&Workspace::foldersChanged, &Workspace::specsChanged, &Workspace::setupBannerChanged,
                         &Workspace::scanned})
        connect(&workspace, changed, this, &SetupBanner::refresh);
    refresh();
}

void SetupBanner::refresh()
{
    // setupNeedsSpec() is the opposite of hasSpec, hence the negation; a single agendo folder is
    // enough for the second flag.
    const SetupState state{!workspace_.setupNeedsSpec(), !workspace_.agendoFolders().isEmpty()};
    setTexts(setupBannerTitle(state), setupBannerButtonTitle(state), setupBannerHelp(state));
    setShown(workspace_.showsSetupBanner());
}

}  // namespace agendo::ui
