/*
 * Gathers the visible workspace windows sorted by title and rebuilds their entries in a menu at
 * each aboutToShow, tracking them in an action group so that the next opening can remove exactly
 * those.
 */
#include "window/window_list_menu.h"

#include "window/workspace_window_controller.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace agendo::ui {
namespace {

QList<WorkspaceWindowController*> openWindows()
{
    QList<WorkspaceWindowController*> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<WorkspaceWindowController*>(top);
        if (window && window->isVisible()) windows.append(window);
    }
    // The application keeps its windows in no particular order.
    std::stable_sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        return a->windowTitle().localeAwareCompare(b->windowTitle()) < 0;
    });
    return windows;
}

void bringForward(WorkspaceWindowController& window)
{
    // Raising alone does not restore a minimized window, and showNormal() on another would undo
    // its maximized state.
    if (window.isMinimized()) window.showNormal();
    window.raise();
    window.activateWindow();
}

}  // namespace

void listOpenWindows(QMenu& menu, WorkspaceWindowController& owner)
{
    // The entries of the last opening, behind their own separator.
    auto* listed = new QActionGroup(&menu);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &owner, listed] {
        // actions() returns a copy, so the list being walked stays whole while each deletion takes
        // an action out of menu and group.
        for (QAction* action : listed->actions()) delete action;
        // The separator joins the group too, or one more would pile up at each opening.
        listed->addAction(menu.addSeparator());
        for (WorkspaceWindowController* window : openWindows()) {
            QAction* entry = menu.addAction(window->windowTitle().remove(QStringLiteral("[*]")));
            entry->setCheckable(true);
            entry->setChecked(window == &owner);
            QObject::connect(entry, &QAction::triggered, window,
                             [target = QPointer(window)] { if (target) bringForward(*target); });
            listed->addAction(entry);
        }
    });
}

}  // namespace agendo::ui
