// The commands that reach past the window: opening repos, Settings, About,
// quitting, and the window's own size and place.
#include "window/window_actions.h"
#include "window/workspace_window_controller.h"

#include <QApplication>

namespace agendo::ui {
namespace {

// Enabled while the hook is set.
template <class Hook>
ActionRule whileSet(const WindowActions& actions, Hook WindowHooks::*hook)
{
    // The member pointer picks the hook, and the lookup runs again at each evaluation, so a hook
    // set or cleared after registration still changes the command's state. The closure holds
    // `actions` by reference, which therefore has to outlive the rule.
    return {[&actions, hook](const ActionState&) { return bool(actions.hooks().*hook); }};
}

}  // namespace

// Handlers and rules registered here capture the hooks and the window by reference and read them
// when they run, so both must live as long as the actions.
void addApplicationActions(WindowActions& actions)
{
    // The handlers below call their hook without testing it; the `whileSet` rule beside each one
    // is what keeps an unset hook from being called, so the two must name the same hook.
    const WindowHooks& hooks = actions.hooks();
    actions.add(QStringLiteral("showAbout"), QStringLiteral("About Agendo Scoutry"), {},
                [&hooks] { hooks.showAbout(); }, whileSet(actions, &WindowHooks::showAbout));
    actions.add(QStringLiteral("showAcknowledgements"), QStringLiteral("Acknowledgements"), {},
                [&hooks] { hooks.showAcknowledgements(); }, whileSet(actions, &WindowHooks::showAcknowledgements));
    actions.add(QStringLiteral("showSettings"), QStringLiteral("Settings\u2026"), QKeySequence(QStringLiteral("Ctrl+,")),
                [&hooks] { hooks.showSettings(); }, whileSet(actions, &WindowHooks::showSettings));
    actions.add(QStringLiteral("terminate"), QStringLiteral("Quit Agendo Scoutry"), QKeySequence(QStringLiteral("Ctrl+Q")),
                [&hooks] { hooks.quit(); }, whileSet(actions, &WindowHooks::quit));
    actions.add(QStringLiteral("openRepoPanel"), QStringLiteral("Open Repo\u2026"), QKeySequence(QStringLiteral("Ctrl+O")),
                [&hooks] { hooks.openRepoPanel(false); }, whileSet(actions, &WindowHooks::openRepoPanel));
    // Shares its hook with `openRepoPanel`, so the two are enabled together; only the flag
    // differs, true asking for a new window.
    actions.add(QStringLiteral("openRepoPanel.newWindow"), QStringLiteral("Open Repo in New Window\u2026"),
                QKeySequence(QStringLiteral("Ctrl+Alt+O")), [&hooks] { hooks.openRepoPanel(true); },
                whileSet(actions, &WindowHooks::openRepoPanel));

    WorkspaceWindowController& window = actions.controller();
    // `close()` goes through the window's close event, which can still refuse.
    actions.add(QStringLiteral("performClose"), QStringLiteral("Close Window"), QKeySequence(QStringLiteral("Ctrl+Shift+W")),
                [&window] { window.close(); });
    actions.add(QStringLiteral("performMiniaturize"), QStringLiteral("Minimize"), QKeySequence(QStringLiteral("Ctrl+M")),
                [&window] { window.showMinimized(); });
    actions.add(QStringLiteral("performZoom"), QStringLiteral("Zoom"), {}, [&window] {
        // Asked of the window at each trigger, so one maximized by other means is restored too.
        if (window.isMaximized()) {
            window.showNormal();
        } else {
            window.showMaximized();
        }
    });
    actions.add(QStringLiteral("arrangeInFront"), QStringLiteral("Bring All to Front"), {}, [] {
        // The list spans the whole application, dialogs and menus included; the cast keeps the
        // workspace windows. `raise()` changes the stacking without activating a window.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isWindow() && qobject_cast<WorkspaceWindowController*>(top)) top->raise();
        }
    });
    actions.add(QStringLiteral("toggleFullScreen"), QStringLiteral("Enter Full Screen"), QKeySequence(QStringLiteral("F11")),
                [&window] {
                    if (window.isFullScreen()) {
                        window.showNormal();
                    } else {
                        window.showFullScreen();
                    }
                },
                {.title = [&window](const ActionState&) {
                    // Read from the window, since full screen can also change without this
                    // command.
                    return window.isFullScreen() ? QStringLiteral("Exit Full Screen") : QStringLiteral("Enter Full Screen");
                }});
}

}  // namespace agendo::ui
