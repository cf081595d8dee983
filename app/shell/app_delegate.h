// The owner of every document window: opens each repo in exactly one window,
// switches a window to another repo, saves and restores the session, and
// saves everything before deactivation, closing and quitting. Main thread only.
#pragma once

#include "model/debouncer.h"
#include "model/repo_state_store.h"
#include "model/save_purpose.h"
#include "model/session_store.h"
#include "shell/launch_flags.h"
#include "shell/repo_root.h"
#include "shell/ui_test_dialogs.h"
#include "shell/unattended_dialogs.h"
#include "window/window_actions.h"
#include "settings/settings_navigator.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

namespace agendo::ui {

class AgendoRepo;
class AppSettings;
class CoreAiSettings;
class DefaultsStore;
class Dialogs;
class RepoLists;
class SettingsWindow;
class TimerClock;
class WorkspaceWindowController;

struct ShellContext {
    DefaultsStore& defaults;
    AppSettings& settings;
    RepoLists& repoLists;
    Dialogs& dialogs;
    TimerClock& clock;
    LaunchFlags flags;
    // The value of AGENDO_SCOUTRY_UITEST_WINDOW, when set.
    std::optional<QString> uiTestWindowVariable;
    // The open panel: the folder the user chose, or nothing on cancel.
    std::function<std::optional<QString>()> chooseRepoFolder;
};

// Whether a repo the user chose replaces the active window's repo: a new-window
// request always opens a new window; otherwise the preference decides, and a
// held Alt key inverts it.
bool opensInSameWindow(std::optional<bool> newWindow, bool altHeld, bool preferSameWindow);

class AppDelegate : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sessionSaveDelay{1000};

    explicit AppDelegate(ShellContext context, QObject* parent = nullptr);
    ~AppDelegate() override;

    // In the order they were opened.
    const QList<WorkspaceWindowController*>& controllers() const { return controllers_; }
    // The window that has the focus, else the last opened; none without windows.
    WorkspaceWindowController* activeController() const;
    bool isTerminating() const { return terminating_; }

    // Opens the command line's paths, or restores the session, or asks for a repo.
    void finishLaunching();
    // Paths handed over by a later launch (or sent before launch finished).
    void openPaths(const QStringList& paths);

    // The window showing the repo of `path` (a folder or a file in it), brought
    // forward or newly opened with `session` applied; a Markdown file is opened
    // in it. Nothing when the path doesn't exist or the repo can't be opened.
    WorkspaceWindowController* openRepo(const QString& path, const std::optional<WindowSession>& session);
    // The open panel; `newWindow` for "Open Repo in New Window…".
    void openRepoPanel(bool newWindow);
    WorkspaceWindowController* openRepoFromUser(const QString& path, std::optional<bool> newWindow, bool altHeld);
    // Moves `controller`'s window to the repo of `path` (a new window in its
    // place); nothing when refused, cancelled or when a save fails.
    WorkspaceWindowController* switchRepo(WorkspaceWindowController& controller, const QString& path);
    // A recent or favourite repo chosen from a menu.
    WorkspaceWindowController* openRecentRepo(const QString& path, bool newWindow, bool altHeld);

    // The Settings window (made on first use, hidden when closed) on `tab`, or
    // on the tab last shown; centred, raised and focused.
    void showSettings(std::optional<SettingsNavigator::Tab> tab = std::nullopt);
    SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }
    // Help ▸ About: the application's name and the core's version.
    void showAbout();
    // Help ▸ Acknowledgements: the licence list in a window made once and hidden when closed.
    void showAcknowledgements();
    QWidget* acknowledgementsWindow() const { return acknowledgementsWindow_.get(); }

    // The documents are saved first, for `purpose`.
    void saveSession(SavePurpose purpose = SavePurpose::automatic);
    void scheduleSessionSave();
    bool isSessionSavePending() const { return sessionSave_.isPending(); }
    void restoreSession();

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    // Saves the session, then every window; false when a document can't be saved.
    bool applicationShouldTerminate();
    // Quit: when allowed, closes every window and leaves the event loop.
    void quit();
    // A termination signal: the process quits asking nothing, saving what
    // needs no question and telling on standard error what it leaves unsaved.
    // A save asking the user meanwhile has its answer no longer count, and
    // the quit waits for its question to close.
    void terminate();

private:
    // What a new window's menus and toolbar ask of the application.
    WindowHooks windowHooks();
    void windowClosed(WorkspaceWindowController* controller);
    // The core's repo of the target, whose root() is canonical: windows are
    // keyed by it. An alert and nothing when it can't be opened.
    std::shared_ptr<AgendoRepo> openCoreRepo(const RepoTarget& target);
    // The window of `repo`: one showing it already comes forward (`session` is then
    // ignored), else a new one opens with `session` applied.
    WorkspaceWindowController* showRepo(const RepoTarget& target, std::shared_ptr<AgendoRepo> repo,
                                        const std::optional<WindowSession>& session);
    WorkspaceWindowController* controllerShowing(const QString& canonicalRoot) const;
    void openMarkdownFile(WorkspaceWindowController& controller, const RepoTarget& target);
    void bringForward(WorkspaceWindowController& controller);
    // The windows open now, each guarded: a save may ask the user in a nested event loop, where
    // windows open (a handed-over path) and close, which a walk over the list itself would not survive.
    QList<QPointer<WorkspaceWindowController>> windowsNow() const;
    bool isSaveAsking() const;
    // Quit once no save is asking any more.
    void quitOnceAnswered();

    ShellContext context_;
    // What the windows and workspaces ask through: the context's dialogs, wrapped in a UI test,
    // or none shown in a scripted capture.
    UiTestDialogs uiTestDialogs_;
    UnattendedDialogs unattendedDialogs_;
    Dialogs& dialogs_;
    SessionStore sessions_;
    RepoStateStore repoStates_;
    QList<WorkspaceWindowController*> controllers_;
    QStringList pendingOpens_;
    bool finishedLaunching_ = false;
    bool restoring_ = false;
    bool terminating_ = false;
    Debouncer sessionSave_;
    Debouncer pendingQuit_;
    std::unique_ptr<CoreAiSettings> aiCore_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<QWidget> acknowledgementsWindow_;
};

}  // namespace agendo::ui
