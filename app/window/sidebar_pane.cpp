#include "window/sidebar_pane.h"

#include "model/repo_lists.h"
#include "views/sidebar/sidebar_view.h"

namespace agendo::ui {

QWidget* makeSidebarPane(AssistantModel& chat, AppSettings& settings)
{
    SidebarParts parts;
    return new SidebarView(chat, settings, RepoLists::shared(), std::move(parts));
}

}  // namespace agendo::ui
