// The sidebar's offer to set the repo up while it has no spec of its own or no
// agendo folder at all, until hidden for that repo. It shows and hides itself
// as the workspace's folders, specs and dismissals change. Main thread only.
#pragma once

#include "views/folders/sidebar_banner.h"

namespace agendo::ui {

class Workspace;

class SetupBanner : public SidebarBanner {
    Q_OBJECT

public:
    explicit SetupBanner(Workspace& workspace, QWidget* parent = nullptr);

private:
    void refresh();

    Workspace& workspace_;
};

}  // namespace agendo::ui
