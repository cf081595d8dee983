#include "window/window_menu.h"

#include "model/document.h"
#include "model/workspace.h"
#include "window/workspace_commands.h"
#include "export/pdf_exporter.h"
#include "window/workspace_window_controller.h"

#include <QActionGroup>
#include <QMenuBar>

namespace agendo::ui {
namespace {

// A checkable item kept in step with a pane's visibility flag.
void addPaneToggle(QMenu& menu, const QString& title, WorkspaceWindowController& controller,
                   bool (WorkspaceWindowController::*visible)() const,
                   void (WorkspaceWindowController::*setVisible)(bool), void (Workspace::*changed)())
{
    QAction* toggle = menu.addAction(title);
    toggle->setCheckable(true);
    toggle->setChecked((controller.*visible)());
    QObject::connect(toggle, &QAction::toggled, &controller, setVisible);
    QObject::connect(&controller.workspace(), changed, toggle,
                     [toggle, &controller, visible] { toggle->setChecked((controller.*visible)()); });
}

}  // namespace

void installWindowMenu(WorkspaceWindowController& controller, ApplicationCommands application)
{
    QMenu* file = controller.menuBar()->addMenu(QStringLiteral("&File"));
    QMenu* edit = controller.menuBar()->addMenu(QStringLiteral("&Edit"));
    QMenu* item = controller.menuBar()->addMenu(QStringLiteral("&Item"));
    addWorkspaceCommands(*file, *item, controller);
    file->addAction(QStringLiteral("Open Repo\u2026"), QKeySequence::Open, &controller,
                    [open = application.openRepoPanel] { open(false); });
    file->addAction(QStringLiteral("Open Repo in New Window\u2026"), QKeySequence(QStringLiteral("Ctrl+Alt+O")),
                    &controller, [open = application.openRepoPanel] { open(true); });
    file->addSeparator();
    file->addAction(QStringLiteral("Save"), QKeySequence::Save, &controller, [&controller] { controller.saveAll(); });
    QAction* exportPdf = file->addAction(QStringLiteral("Export as PDF\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+E")),
                                         &controller, [&controller] { controller.exporter().exportPdf(std::nullopt); });
    exportPdf->setObjectName(QStringLiteral("exportPdf"));
    file->addAction(QStringLiteral("Close Tab"), QKeySequence::Close, &controller, [&controller] {
        if (Document* document = controller.workspace().selected()) controller.workspace().close(*document);
    });
    file->addAction(QStringLiteral("Close Window"), QKeySequence(QStringLiteral("Ctrl+Shift+W")), &controller,
                    &QWidget::close);
    file->addSeparator();
    file->addAction(QStringLiteral("Quit"), QKeySequence::Quit, &controller, application.quit);

    edit->addAction(QStringLiteral("Settings\u2026"), QKeySequence(QStringLiteral("Ctrl+,")), &controller,
                    [show = application.showSettings] {
                        if (show) show();
                    });

    QMenu* view = controller.menuBar()->addMenu(QStringLiteral("&View"));
    auto* modes = new QActionGroup(view);
    const std::pair<const char*, EditorMode> modeItems[] = {
        {"Source", EditorMode::source}, {"Split", EditorMode::split}, {"Preview", EditorMode::preview}};
    // Ctrl+1…6 are the editor's headings.
    int key = 1;
    for (const auto& [title, mode] : modeItems) {
        QAction* action = view->addAction(QString::fromLatin1(title));
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(key++)));
        action->setCheckable(true);
        action->setChecked(controller.mode() == mode);
        action->setActionGroup(modes);
        QObject::connect(action, &QAction::triggered, &controller, [&controller, mode] { controller.setMode(mode); });
        QObject::connect(&controller.workspace(), &Workspace::modeChanged, action,
                         [action, &controller, mode] { action->setChecked(controller.mode() == mode); });
    }
    view->addSeparator();
    view->addAction(QStringLiteral("Next Tab"), QKeySequence(QStringLiteral("Ctrl+Tab")), &controller,
                    [&controller] { controller.workspace().selectNextTab(1); });
    view->addAction(QStringLiteral("Previous Tab"), QKeySequence(QStringLiteral("Ctrl+Shift+Tab")), &controller,
                    [&controller] { controller.workspace().selectNextTab(-1); });
    view->addSeparator();
    addPaneToggle(*view, QStringLiteral("Show Sidebar"), controller, &WorkspaceWindowController::sidebarVisible,
                  &WorkspaceWindowController::setSidebarVisible, &Workspace::sidebarVisibleChanged);
    addPaneToggle(*view, QStringLiteral("Show Assistant"), controller, &WorkspaceWindowController::chatVisible,
                  &WorkspaceWindowController::setChatVisible, &Workspace::chatVisibleChanged);
}

}  // namespace agendo::ui
