/*
 * Lets the user choose a sidebar tab by writing it to the settings, and checks the button the
 * settings name. A click goes to setSidebarTab, and sidebarTabChanged then brings each picker on
 * those settings to the same button through showTab.
 */
#include "views/sidebar/sidebar_tab_picker.h"

#include "views/item/status_chip.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace agendo::ui {

QString sidebarTabTitle(AppSettings::SidebarTab tab)
{
    switch (tab) {
    case AppSettings::SidebarTab::folders: return QStringLiteral("Folders");
    case AppSettings::SidebarTab::favorites: return QStringLiteral("Favorites");
    case AppSettings::SidebarTab::recents: return QStringLiteral("Recents");
    }
    return {};
}

SidebarTabPicker::SidebarTabPicker(AppSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("sidebarTabs"));
    setAccessibleName(QStringLiteral("Sidebar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 2, 10, 4);
    row->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (AppSettings::SidebarTab tab : AppSettings::allSidebarTabs) {
        auto* button = new QToolButton;
        const QString title = sidebarTabTitle(tab);
        button->setText(title);
        button->setObjectName(QStringLiteral("sidebarTab:") + AppSettings::rawValue(tab));
        button->setAccessibleName(title);
        button->setToolTip(QStringLiteral("Show ") + title.toLower());
        button->setCheckable(true);
        button->setFont(captionFont(font()));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // idClicked's handler casts this id back to a tab, and button() and showTab look buttons
        // up by it, so the two conversions must stay inverse.
        group_->addButton(button, int(tab));
        row->addWidget(button);
    }
    // idClicked comes from clicks, not from setChecked, so showTab can check a button without
    // writing the setting again.
    connect(group_, &QButtonGroup::idClicked, this,
            [this](int id) { settings_.setSidebarTab(AppSettings::SidebarTab(id)); });
    connect(&settings, &AppSettings::sidebarTabChanged, this, &SidebarTabPicker::showTab);
    // The signal reports changes, not the current value, so the first button is checked by hand.
    showTab(settings.sidebarTab());
}

QToolButton* SidebarTabPicker::button(AppSettings::SidebarTab tab) const
{
    return qobject_cast<QToolButton*>(group_->button(int(tab)));
}

void SidebarTabPicker::showTab(AppSettings::SidebarTab tab)
{
    if (QAbstractButton* chosen = group_->button(int(tab))) chosen->setChecked(true);
}

}  // namespace agendo::ui
