/*
 * Holds the current tab and ties a tab widget to it both ways; the equality check in setTab() ends
 * the echo, since each side's change signal sets the other.
 */
#include "settings/settings_navigator.h"

#include <QTabWidget>

namespace agendo::ui {

SettingsNavigator& SettingsNavigator::shared()
{
    static SettingsNavigator navigator;
    return navigator;
}

void SettingsNavigator::setTab(Tab tab)
{
    if (tab == tab_) return;
    tab_ = tab;
    emit tabChanged(tab);
}

void SettingsNavigator::bind(QTabWidget& tabs)
{
    tabs.setCurrentIndex(int(tab_));
    connect(this, &SettingsNavigator::tabChanged, &tabs, [&tabs](Tab tab) { tabs.setCurrentIndex(int(tab)); });
    connect(&tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 once the last page is gone, which names no tab.
        if (index >= 0) setTab(Tab(index));
    });
}

}  // namespace agendo::ui
