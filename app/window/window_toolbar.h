// The document window's toolbar: the editor mode switch, inline rendering,
// item creation, approval and verification, PDF export, attachments, the
// formatting buttons and menus, Complete with AI and the assistant panel. Its
// buttons are catalogue actions whose rules also set what they show (icon,
// label, tooltip, accessible name); pull-downs open at once. The arrangement
// is shared by all windows and kept under "AgendoToolbar.v2".
#pragma once

#include "window/toolbar_layout.h"

#include <QObject>
#include <QPointer>
#include <QToolBar>

#include <functional>

class QAction;

class QWidget;

namespace agendo::ui {

struct ActionState;
class WindowActions;
class WorkspaceWindowController;

class WindowToolbar : public QObject {
    Q_OBJECT

public:
    WindowToolbar(WorkspaceWindowController& controller, WindowActions& actions);

    // The toolbar of `window`, or none.
    static WindowToolbar* of(const QWidget* window);
    QToolBar* toolbar() const { return toolbar_; }
    // Shows `layout`, replacing the items shown.
    void apply(const ToolbarLayout& layout);
    // The arrangement shown.
    const ToolbarLayout& layout() const { return layout_; }
    // Stores `layout` and shows it in every window.
    static void applyEverywhere(const ToolbarLayout& layout);

private:
    // The toolbar's actions: its arrangement, the command buttons, the mode switch's segments and
    // the formatting buttons.
    void addActions();
    void addArrangementActions();
    void addCommandButtons();
    void addDocumentButtons();
    void addModeSegments();
    void addFormatButtons();
    // Triggers the window's action `name`, found once, now.
    std::function<void()> forwardTo(const char* name) const;
    void addItem(const QString& identifier);
    void addButton(QAction* action);
    void addMenuButton(const QString& identifier, const QString& symbol, const QString& accessibleName,
                       const QString& tooltip, const QStringList& entries);
    void addModeSwitch();
    void addSpacer(bool flexible);
    // The item widgets follow the catalogue's latest validation.
    void validated(const ActionState& state);

    WorkspaceWindowController& controller_;
    WindowActions& actions_;
    QPointer<QToolBar> toolbar_;
    ToolbarLayout layout_;
};

void installWindowToolbar(WorkspaceWindowController& controller, WindowActions& actions);

}  // namespace agendo::ui
