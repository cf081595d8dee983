// The sidebar's offer to rename a legacy top-level `plans` agendo folder to
// `.plans`, until hidden for that repo. It shows and hides itself as the
// workspace's folders and dismissals change. Main thread only.
#pragma once

#include "views/folders/sidebar_banner.h"

namespace agendo::ui {

class Workspace;

class PlansMigrationBanner : public SidebarBanner {
    Q_OBJECT

public:
    explicit PlansMigrationBanner(Workspace& workspace, QWidget* parent = nullptr);

private:
    void refresh();

    Workspace& workspace_;
};

}  // namespace agendo::ui
