// The sidebar's tab picker: Folders, Favorites and Recents as checkable
// buttons, one checked, bound to the shared preference so that every window
// shows the same tab.
#pragma once

#include "model/app_settings.h"

#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace agendo::ui {

class SidebarTabPicker : public QWidget {
    Q_OBJECT

public:
    explicit SidebarTabPicker(AppSettings& settings, QWidget* parent = nullptr);

    QToolButton* button(AppSettings::SidebarTab tab) const;

private:
    void showTab(AppSettings::SidebarTab tab);

    AppSettings& settings_;
    QButtonGroup* group_ = nullptr;
};

// "Folders", "Favorites", "Recents".
QString sidebarTabTitle(AppSettings::SidebarTab tab);

}  // namespace agendo::ui
