// One window's commands as QActions, each under a stable name ("toggleApproval",
// "setItemFilter.open", "fmt.bold"), for the menu bar, the toolbar and the
// context menus to share. Every action carries a rule for its enabled state,
// check mark and title; the catalogue applies all rules whenever something
// they read changes and before a menu opens, so a disabled action's shortcut
// never fires. The commands re-check what they need when they run.
// Main thread only.
#pragma once

#include "editor/format_command.h"
#include "editor/table_op.h"
#include "model/assistant/quick_action.h"
#include "window/selection_targets.h"

#include <QAction>
#include <QKeySequence>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace agendo::ui {

class AssistantModel;
class Document;
class EditorController;
class RepoLists;
class Workspace;
class WorkspaceWindowController;

// What the rules read, computed once per validation.
struct ActionState {
    Document* document = nullptr;
    // A document is selected and it is not in review.
    bool canEdit = false;
    std::optional<BulkApproval> bulk;
    std::optional<VerificationTarget> verification;
    bool assistantRunning = false;
    // The focus is in a text field other than the selected document's editor
    // (the find field, the composer): formatting is not for it.
    bool otherTextHasFocus = false;
};

struct ActionRule {
    // Empty: always enabled.
    std::function<bool(const ActionState&)> enabled;
    // Set: the action is checkable and this is its check mark.
    std::function<bool(const ActionState&)> checked;
    // Set before the enabled state, so a disabled item still reads right.
    std::function<QString(const ActionState&)> title;
    // Anything else the action shows (a toolbar item's icon, label, tooltip).
    std::function<void(QAction&, const ActionState&)> adorn;
};

// What the window's actions ask of the application and of parts built
// elsewhere. An unset hook leaves its actions disabled.
struct WindowHooks {
    std::function<void(bool newWindow)> openRepoPanel;
    std::function<void()> quit;
    std::function<void()> showSettings;
    // The settings on the AI tab, for the assistant panel's Open Settings.
    std::function<void()> showAiSettings;
    std::function<void()> showAbout;
    std::function<void()> showAcknowledgements;
    // A recent or favourite repo chosen from a menu; `altHeld` inverts the same-window preference.
    std::function<void(const QString& path, bool altHeld)> openRecentRepo;
    // PDF export of the selected document.
    std::function<void()> exportPDF;
    // The find bar: shown (with the replace row), next and previous match.
    std::function<void(bool replace)> showFind;
    std::function<void()> findNext;
    std::function<void()> findPrevious;
};

class WindowActions : public QObject {
    Q_OBJECT

public:
    WindowActions(WorkspaceWindowController& controller, WindowHooks hooks);
    ~WindowActions() override;

    // The catalogue of `window`, or none before the menus are installed.
    static WindowActions* of(const QWidget* window);

    WorkspaceWindowController& controller() const { return controller_; }
    Workspace& workspace() const;
    AssistantModel& assistant() const;
    const WindowHooks& hooks() const { return hooks_; }
    // Wiring a part built later is one call, e.g. setHook(&WindowHooks::exportPDF, run).
    template <class Hook>
    void setHook(Hook WindowHooks::*hook, Hook value)
    {
        hooks_.*hook = std::move(value);
        validate();
    }

    // The action named `name`; none when there is no such action.
    QAction* action(const QString& name) const;
    // Every action in the order they were added.
    const std::vector<QAction*>& all() const { return order_; }
    // A new action of the window; its text is also its accessible name.
    QAction* add(const QString& name, const QString& title, const QKeySequence& keys, std::function<void()> run,
                 ActionRule rule = {});
    // Applies every rule now.
    void validate();
    // The state the rules read, as of now.
    ActionState state() const;
    // Validates before `menu` opens.
    void validateOnShow(QMenu& menu);

    // Helpers the commands share.
    Document* selectedDocument() const;
    EditorController* selectedEditor() const;
    // Switches preview mode to source and gives the editor the focus; the editor, or none.
    EditorController* editorForCommand();

signals:
    // Every rule was applied; the toolbar re-reads what its items show.
    void validated(const ActionState& state);

private:
    struct Entry {
        QAction* action;
        ActionRule rule;
    };

    void observe();
    void followSelectedDocument();

    WorkspaceWindowController& controller_;
    WindowHooks hooks_;
    std::map<QString, Entry> entries_;
    std::vector<QAction*> order_;
    std::vector<QMetaObject::Connection> documentConnections_;
    bool validating_ = false;
};

// Action names: "fmt." and a format command's raw value, "table." and a table
// operation's, "table.size.4x3" for a table of 4 columns and 3 rows counting
// the header, "runQuickAction." and a quick action's.
QString formatActionName(FormatCommand command);
QString tableActionName(TableOp op);
QString tableSizeActionName(int columns, int rows);
QString quickActionName(QuickAction action);
// The rules the toolbar shares with the menus.
bool canFormat(const ActionState& state);
bool canApprove(const ActionState& state);

// The catalogue's commands, by group; each adds its actions.
void addViewActions(WindowActions& actions);
void addDocumentActions(WindowActions& actions);
void addEditingActions(WindowActions& actions);
void addAssistantActions(WindowActions& actions);
void addApplicationActions(WindowActions& actions);

}  // namespace agendo::ui
