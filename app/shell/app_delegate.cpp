/*
 * Keeps the list of open windows and routes the ways of opening a repo into it. A path becomes a
 * target, the core opens the target's repo, and showRepo either raises the window already showing
 * that root or builds one and wires its signals to a delayed session save. finishLaunching must
 * run before sessions are saved; until then handed-over paths are queued. The flags restoring_ and
 * terminating_ hold back session writes while the window list is only partly built or being torn
 * down. Loops whose saves may ask the user walk guarded copies of the list.
 */
#include "shell/app_delegate.h"

#include "agendo_core_wrappers.h"
#include "bridge/agendo_error.h"
#include "model/app_settings.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/path_normalization.h"
#include "model/repo_lists.h"
#include "model/workspace.h"
#include "settings/ai_settings_core.h"
#include "settings/settings_window.h"
#include "shell/about_windows.h"
#include "shell/screenshot.h"
#include "views/repos/repo_opener.h"
#include "window/window_frame.h"
#include "window/window_menu.h"
#include "window/window_title.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace agendo::ui {
namespace {

// The delegate whose hooks are installed: a later one takes them over.
AppDelegate* hooksOwner = nullptr;

QString lastComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

}  // namespace

bool opensInSameWindow(std::optional<bool> newWindow, bool altHeld, bool preferSameWindow)
{
    // An explicit request wins over both other inputs. Without one the two flags are compared:
    // preference on and Alt up gives the same window, preference on and Alt held gives a new one,
    // and preference off and Alt held gives the same window again.
    if (newWindow) return !*newWindow;
    return preferSameWindow != altHeld;
}

// The initialisers read context_, not the parameter, which has been moved from by then. dialogs_
// is a reference chosen once: a screenshot run takes precedence over a UI test, and the member it
// binds to is declared before it.
AppDelegate::AppDelegate(ShellContext context, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      uiTestDialogs_(context_.dialogs),
      dialogs_(context_.flags.screenshot() ? unattendedDialogs_
               : context_.flags.uiTest()   ? uiTestDialogs_
                                           : context_.dialogs),
      sessions_(context_.defaults),
      repoStates_(context_.defaults),
      sessionSave_(context_.clock, sessionSaveDelay, [this] { saveSession(); }),
      pendingQuit_(context_.clock, std::chrono::milliseconds(0), [this] { quitOnceAnswered(); })
{
    hooksOwner = this;
    // The hook captures a bare this, so it must not outlive the delegate; the destructor clears
    // it, unless a later delegate has replaced it in the meantime.
    repoOpener() = [this](const QString& path, std::optional<bool> newWindow, bool altHeld) {
        openRepoFromUser(path, newWindow, altHeld);
    };
}

AppDelegate::~AppDelegate()
{
    // The settings window holds a reference to aiCore_, so it goes first, while that object still
    // exists.
    settingsWindow_.reset();
    // The list is emptied before the first delete, so code that runs during a window's destruction
    // finds no half-deleted controllers in it.
    for (WorkspaceWindowController* controller : std::exchange(controllers_, {})) delete controller;
    if (hooksOwner == this) {
        hooksOwner = nullptr;
        repoOpener() = nullptr;
    }
}

WorkspaceWindowController* AppDelegate::activeController() const
{
    for (WorkspaceWindowController* controller : controllers_) {
        if (controller->isActiveWindow()) return controller;
    }
    return controllers_.isEmpty() ? nullptr : controllers_.last();
}

void AppDelegate::finishLaunching()
{
    // Set before anything opens: from here on openPaths opens directly instead of queueing, and
    // changes in the new windows may schedule a session save.
    finishedLaunching_ = true;
    const bool uiTest = context_.flags.uiTest();
    // Paths that arrived early keep their place ahead of the command line's. One path of either
    // kind is enough to skip restoring the session.
    pendingOpens_.append(context_.flags.pathsToOpen());
    if (!pendingOpens_.isEmpty()) {
        for (const QString& path : std::exchange(pendingOpens_, {})) openRepo(path, std::nullopt);
    } else if (context_.settings.restoreSession() && !uiTest) {
        restoreSession();
    }
    if (context_.flags.screenshot()) {
        // A scripted capture must end: with no window to draw it cannot.
        if (controllers_.isEmpty()) {
            std::fprintf(stderr, "agendo-scoutry: --screenshot: no window opened (name a repo folder to capture)\n");
            // This call must not return: the capture below takes the first controller, which needs
            // a non-empty list.
            screenshot::endProcess(2);
        }
        screenshot::run(*controllers_.first(), context_.flags);
        return;
    }
    // Reached with no windows when nothing was named or restored, or when what was named could not
    // be opened. A UI test gets no panel, which would wait for a user.
    if (controllers_.isEmpty() && !uiTest) openRepoPanel(false);
}

void AppDelegate::showSettings(std::optional<SettingsNavigator::Tab> tab)
{
    if (tab) SettingsNavigator::shared().setTab(*tab);
    if (!settingsWindow_) {
        // Made before the window, which keeps working on it by reference, and held in a member so
        // that it lasts as long as the window does.
        aiCore_ = std::make_unique<CoreAiSettings>();
        settingsWindow_ = std::make_unique<SettingsWindow>(context_.settings, SettingsNavigator::shared(),
                                                           AiSettingsContext{*aiCore_, context_.clock, context_.settings});
    }
    settingsWindow_->present();
}

WindowHooks AppDelegate::windowHooks()
{
    WindowHooks hooks;
    // The hooks are handed to windows and may be called after the delegate is gone; the guarded
    // pointer turns such a call into nothing.
    const QPointer app(this);
    hooks.openRepoPanel = [app](bool newWindow) {
        if (app) app->openRepoPanel(newWindow);
    };
    hooks.quit = [app] {
        if (app) app->quit();
    };
    hooks.showSettings = [app] {
        if (app) app->showSettings();
    };
    hooks.showAiSettings = [app] {
        if (app) app->showSettings(SettingsNavigator::Tab::ai);
    };
    hooks.showAbout = [app] {
        if (app) app->showAbout();
    };
    hooks.showAcknowledgements = [app] {
        if (app) app->showAcknowledgements();
    };
    hooks.openRecentRepo = [app](const QString& path, bool altHeld) {
        // Passing false does not force the same window: openRecentRepo turns it into "no request",
        // leaving the choice to the preference and Alt.
        if (app) app->openRecentRepo(path, false, altHeld);
    };
    return hooks;
}

void AppDelegate::showAbout()
{
    // With no windows open this passes null, and the box simply has no parent.
    showAboutBox(activeController());
}

void AppDelegate::showAcknowledgements()
{
    if (!acknowledgementsWindow_) {
        acknowledgementsWindow_ = makeAcknowledgementsWindow(acknowledgementsText());
        // Centred once, when made; later it stays where the user put it.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The window's own centre is subtracted from the screen's to get the top left corner:
            // on a free area of 1920 by 1080 from the origin, (959, 539) minus (379, 309) puts a
            // 760 by 620 window at (580, 230).
            acknowledgementsWindow_->move(screen->availableGeometry().center() - acknowledgementsWindow_->rect().center());
        }
    }
    acknowledgementsWindow_->show();
    acknowledgementsWindow_->raise();
    acknowledgementsWindow_->activateWindow();
}

void AppDelegate::openPaths(const QStringList& paths)
{
    if (!finishedLaunching_) {
        pendingOpens_.append(paths);
        return;
    }
    for (const QString& path : paths) openRepo(path, std::nullopt);
}

WorkspaceWindowController* AppDelegate::controllerShowing(const QString& canonicalRoot) const
{
    for (WorkspaceWindowController* controller : controllers_) {
        // A plain string comparison, so the argument must be the root as the core reports it, not
        // a path the user typed.
        if (controller->workspace().rootPath() == canonicalRoot) return controller;
    }
    return nullptr;
}

void AppDelegate::openMarkdownFile(WorkspaceWindowController& controller, const RepoTarget& target)
{
    if (!target.isDirectory && PathNormalization::isMarkdownFile(target.relPath)) controller.openDocument(target.relPath);
}

void AppDelegate::bringForward(WorkspaceWindowController& controller)
{
    controller.show();
    controller.raise();
    controller.activateWindow();
}

std::shared_ptr<AgendoRepo> AppDelegate::openCoreRepo(const RepoTarget& target)
{
    try {
        return AgendoRepo::open(target.root);
    } catch (const AgendoError& error) {
        // The alert is shown here, so callers that get null just return without telling the user
        // again.
        dialogs_.runAlert({QStringLiteral("Couldn't open %1: %2").arg(target.root, error.msg()), {},
                                   {QStringLiteral("OK")}, std::nullopt});
        return nullptr;
    }
}

WorkspaceWindowController* AppDelegate::openRepo(const QString& path, const std::optional<WindowSession>& session)
{
    const std::optional<RepoTarget> target = repoTargetFor(path);
    if (!target) {
        // A missing path is passed by in silence; a link that leads nowhere is there to see, so
        // the user learns why it opened nothing.
        if (const std::optional<QString> reason = brokenLinkReason(path))
            dialogs_.runAlert({*reason, {}, {QStringLiteral("OK")}, std::nullopt});
        return nullptr;
    }
    std::shared_ptr<AgendoRepo> repo = openCoreRepo(*target);
    if (!repo) return nullptr;
    return showRepo(*target, std::move(repo), session);
}

WorkspaceWindowController* AppDelegate::showRepo(const RepoTarget& target, std::shared_ptr<AgendoRepo> repo,
                                                 const std::optional<WindowSession>& session)
{
    // The root is asked for before repo is moved into the workspace further down; afterwards the
    // pointer would be empty.
    if (WorkspaceWindowController* existing = controllerShowing(repo->root())) {
        bringForward(*existing);
        openMarkdownFile(*existing, target);
        return existing;
    }
    // No parent or smart pointer owns the window. It belongs to controllers_ and is freed by
    // windowClosed or by the destructor.
    auto* controller = new WorkspaceWindowController(
        Workspace::open(std::move(repo), {context_.settings, dialogs_, context_.clock}),
        {context_.settings, context_.defaults, context_.repoLists, dialogs_, context_.clock,
         context_.flags.uiTestWindowSize(context_.uiTestWindowVariable)});
    controllers_.append(controller);
    connect(controller, &WorkspaceWindowController::windowClosing, this, &AppDelegate::windowClosed);
    connect(&controller->workspace(), &Workspace::sessionChanged, this, &AppDelegate::scheduleSessionSave);
    connect(controller, &WorkspaceWindowController::modeChanged, this, &AppDelegate::scheduleSessionSave);
    connect(controller, &WorkspaceWindowController::sidebarVisibleChanged, this, &AppDelegate::scheduleSessionSave);
    connect(controller, &WorkspaceWindowController::chatVisibleChanged, this, &AppDelegate::scheduleSessionSave);
    installWindowMenu(*controller, windowHooks());
    // Restoring comes after the signals are connected, so changes it makes can reach the session
    // save, and before the target's file is opened, so a file named by the user is opened on top
    // of the restored state.
    if (session) controller->restore(*session);
    openMarkdownFile(*controller, target);
    bringForward(*controller);
    context_.repoLists.noteOpened(controller->workspace().rootPath());
    scheduleSessionSave();
    return controller;
}

void AppDelegate::openRepoPanel(bool newWindow)
{
    // Alt is read before the panel opens, because the user will probably have let go of it by the
    // time a folder is chosen.
    const bool altHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    if (const std::optional<QString> folder = context_.chooseRepoFolder()) {
        openRepoFromUser(*folder, newWindow ? std::optional(true) : std::nullopt, altHeld);
    }
}

WorkspaceWindowController* AppDelegate::openRepoFromUser(const QString& path, std::optional<bool> newWindow,
                                                         bool altHeld)
{
    if (opensInSameWindow(newWindow, altHeld, context_.settings.openReposInSameWindow())) {
        // With no window to replace, a same-window request falls through and opens a new one.
        if (WorkspaceWindowController* active = activeController()) return switchRepo(*active, path);
    }
    return openRepo(path, std::nullopt);
}

WorkspaceWindowController* AppDelegate::switchRepo(WorkspaceWindowController& controller, const QString& path)
{
    // What can refuse the switch comes first: a missing path, a repo that won't open, a running
    // assistant, a failed save. Until those are passed the old window keeps its repo and its
    // assistant.
    const std::optional<RepoTarget> target = repoTargetFor(path);
    const QString home = QDir::homePath();
    if (!target) {
        dialogs_.runAlert({QStringLiteral("\u201C%1\u201D no longer exists.")
                                       .arg(PathNormalization::abbreviatedWithTilde(PathNormalization::standardizedPath(path), home)),
                                   {}, {QStringLiteral("OK")}, std::nullopt});
        return nullptr;
    }
    std::shared_ptr<AgendoRepo> repo = openCoreRepo(*target);
    if (!repo) return nullptr;
    const QString root = repo->root();
    // Covers another window showing the repo as well as this one already showing it: that window
    // comes forward and nothing is closed.
    if (controllerShowing(root)) return showRepo(*target, std::move(repo), std::nullopt);

    Workspace& old = controller.workspace();
    if (old.assistantHandle().isRunning()) {
        const Alert alert{
            QStringLiteral("The assistant is still working in %1.").arg(lastComponent(old.rootPath())),
            QStringLiteral("Switching this window to %1 stops it. To keep it running, hold Alt to open the repo "
                           "in a new window.")
                .arg(lastComponent(root)),
            {QStringLiteral("Stop and Switch"), QStringLiteral("Cancel")},
            std::nullopt};
        // The answer is the button's index: 0 is "Stop and Switch", and any other answer leaves
        // everything as it was.
        if (controller.dialogs().runAlert(alert) != 0) return nullptr;
    }
    if (!controller.saveAll(SavePurpose::close)) return nullptr;
    // Stopped only after the save has succeeded, so a refused save does not cost the user the
    // assistant's work.
    old.assistantHandle().stop();
    repoStates_.save(controller.sessionState(std::nullopt));

    WindowSession session;
    if (std::optional<WindowSession> stored = repoStates_.load(root)) {
        session = *stored;
    } else {
        // A repo with no stored state starts fresh, taking over just the sidebar's visibility from
        // the window it replaces.
        session.root = root;
        session.sidebarVisible = controller.sidebarVisible();
    }
    const bool fullScreen = controller.isFullScreen();
    // In full screen the geometry is the whole screen's, which would be a poor size to return to,
    // so the frame is left as the session has it.
    if (!fullScreen) session.frame = frameString(controller.geometry());

    // The new window opens before the old one closes. With a single window the other order would
    // empty the list, and windowClosed would take it for the last window and begin to terminate.
    WorkspaceWindowController* opened = showRepo(*target, std::move(repo), session);
    controller.hide();
    controller.close();
    // Raised a second time, since closing the old window can move the focus elsewhere.
    bringForward(*opened);
    if (fullScreen) opened->showFullScreen();
    return opened;
}

WorkspaceWindowController* AppDelegate::openRecentRepo(const QString& path, bool newWindow, bool altHeld)
{
    // Checked here, ahead of the choice of window, so the message can say where to remove the
    // entry; openRepo would pass a missing path by in silence.
    if (!QFileInfo::exists(path)) {
        dialogs_.runAlert(
            {QStringLiteral("\u201C%1\u201D no longer exists. Remove it from the sidebar\u2019s Favorites or Recents tab.")
                 .arg(PathNormalization::abbreviatedWithTilde(path, QDir::homePath())),
             {}, {QStringLiteral("OK")}, std::nullopt});
        return nullptr;
    }
    return openRepoFromUser(path, newWindow ? std::optional(true) : std::nullopt, altHeld);
}

void AppDelegate::saveSession(SavePurpose purpose)
{
    // During launch or a restore the list is incomplete: with one of three windows back, a save
    // would overwrite the stored session with that one.
    if (!finishedLaunching_ || restoring_) return;
    // This save covers whatever the pending one was waiting to write.
    sessionSave_.cancel();
    QList<WindowSession> windows;
    for (const QPointer<WorkspaceWindowController>& controller : windowsNow()) {
        if (controller) windows.append(controller->sessionState(frameString(controller->geometry()), purpose));
    }
    sessions_.save(windows);
}

void AppDelegate::scheduleSessionSave()
{
    if (!finishedLaunching_ || restoring_) return;
    sessionSave_.schedule();
}

void AppDelegate::restoreSession()
{
    // Opening windows changes the session, so saving is held back until the whole stored list has
    // been gone through.
    restoring_ = true;
    for (const WindowSession& session : sessions_.load()) openRepo(session.root, session);
    restoring_ = false;
}

void AppDelegate::windowClosed(WorkspaceWindowController* controller)
{
    // Linux has no dock to keep a windowless application in reach: closing the
    // last window quits, and the session keeps that window for the next launch.
    if (!terminating_ && controllers_.size() == 1) {
        // Saved while the window is still in the list. Setting terminating_ then skips the save at
        // the end, which would store an empty session. With two windows open, the closing one has
        // its repo's state stored instead, and the session is rewritten with the other.
        saveSession();
        terminating_ = true;
    }
    if (!terminating_) repoStates_.save(controller->sessionState(std::nullopt));
    controller->workspace().stopWatching();
    controllers_.removeOne(controller);
    // The signal comes from the controller itself, which may still be running code below this
    // call, so it is deleted later from the event loop.
    controller->deleteLater();
    if (!terminating_) saveSession();
}

void AppDelegate::applicationWillResignActive()
{
    for (const QPointer<WorkspaceWindowController>& controller : windowsNow()) {
        if (controller) controller->saveAll();
    }
    saveSession();
}

void AppDelegate::applicationDidBecomeActive()
{
    if (!finishedLaunching_) return;
    for (const QPointer<WorkspaceWindowController>& controller : windowsNow()) {
        if (!controller) continue;
        controller->workspace().reconcileTabs();
        // Checked again because reconciling the tabs may have let the window close.
        if (controller) controller->workspace().refresh();
    }
}

bool AppDelegate::applicationShouldTerminate()
{
    // The quit's saves are the user's, the first as much as the windows' own: their questions take the keyboard.
    saveSession(SavePurpose::close);
    // The session's save has just asked about every unsaved document: one still unsaved was
    // refused or put away there, and the quit ends with that answer instead of asking again.
    for (const QPointer<WorkspaceWindowController>& controller : windowsNow()) {
        if (controller && controller->workspace().hasUnsavedDocuments() && controller->workspace().savesMayAsk()) {
            return false;
        }
    }
    for (const QPointer<WorkspaceWindowController>& controller : windowsNow()) {
        if (!controller) continue;
        const bool saved = controller->saveAll(SavePurpose::close);
        // The save may have asked the user in a nested event loop, during which the window can
        // have been closed and deleted.
        if (!controller) continue;
        // Once saves may not ask, what they could not save no longer holds the quit.
        if (!saved && controller->workspace().savesMayAsk()) return false;
        controller->workspace().assistantHandle().stop();
    }
    // From here windowClosed leaves the stored session alone, so closing the windows one after
    // another does not shrink it.
    terminating_ = true;
    return true;
}

void AppDelegate::quit()
{
    // Once termination has been agreed, or the last window has closed, the saves and their
    // questions are not repeated.
    if (!terminating_ && !applicationShouldTerminate()) return;
    for (const QPointer<WorkspaceWindowController>& controller : windowsNow()) {
        if (controller) controller->close();
    }
    QCoreApplication::quit();
}

// The question runs a nested event loop below this call: the windows can
// close only after it has returned.
void AppDelegate::terminate()
{
    // Done for the windows before anything else, so that the quit below finds saves that may not
    // ask and is not held up by what they leave unsaved.
    for (WorkspaceWindowController* controller : controllers_) controller->workspace().stopSaveQuestions();
    if (!isSaveAsking()) {
        quit();
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        // Rejecting the visible modal dialogs lets the nested event loops waiting on them end, and
        // with them the saves that asked.
        if (dialog && dialog->isVisible() && dialog->isModal()) dialog->reject();
    }
    pendingQuit_.schedule();
}

QList<QPointer<WorkspaceWindowController>> AppDelegate::windowsNow() const
{
    return {controllers_.begin(), controllers_.end()};
}

bool AppDelegate::isSaveAsking() const
{
    return std::any_of(controllers_.begin(), controllers_.end(),
                       [](WorkspaceWindowController* controller) { return controller->workspace().isSaving(); });
}

void AppDelegate::quitOnceAnswered()
{
    // Checks again on a later turn of the event loop while a save is still unwinding; a rejected
    // dialog does not end its save on the spot.
    if (isSaveAsking()) pendingQuit_.schedule();
    else quit();
}

}  // namespace agendo::ui
