/*
 * Builds one window's catalogue of actions and keeps their titles, check marks and enabled states
 * in step with the model. The constructor lets each command group register through add(), then
 * observe() connects the lasting signals and followSelectedDocument() those of the current
 * document. Nearly all of these signals end in validate(), which takes one ActionState snapshot
 * and applies every rule to it. Triggering an action takes a new snapshot and tests the enabled
 * rule again before the command runs.
 */
#include "window/window_actions.h"

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "model/editor_mode.h"
#include "model/repo_lists.h"
#include "model/workspace.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace agendo::ui {
namespace {

// Window state changes (full screen) retitle an item.
class WindowStateWatcher : public QObject {
public:
    // Parented to the catalogue, so the watcher is deleted with it.
    WindowStateWatcher(WindowActions& actions) : QObject(&actions), actions_(actions) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only observes: the event goes on to the base class, which doesn't consume it, so the
        // window still handles its own state change.
        if (event->type() == QEvent::WindowStateChange) actions_.validate();
        return QObject::eventFilter(watched, event);
    }

private:
    WindowActions& actions_;
};

bool isTextField(const QWidget* widget)
{
    // A null widget fails all three casts and gives false. The Markdown editor passes as a
    // QPlainTextEdit, which is why state() excludes it separately.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

}  // namespace

WindowActions::WindowActions(WorkspaceWindowController& controller, WindowHooks hooks)
    : QObject(&controller), controller_(controller), hooks_(std::move(hooks))
{
    // of() finds the catalogue by this name among the window's direct children, so the name and
    // the controller as parent must both stay as they are.
    setObjectName(QStringLiteral("windowActions"));
    // The groups come before observe() and followSelectedDocument(), because the latter ends with
    // the first validation and that must see every action. The order of these calls is also the
    // order of all().
    addApplicationActions(*this);
    addDocumentActions(*this);
    addEditingActions(*this);
    addViewActions(*this);
    addAssistantActions(*this);
    observe();
    followSelectedDocument();
}

WindowActions::~WindowActions() = default;

WindowActions* WindowActions::of(const QWidget* window)
{
    return window ? window->findChild<WindowActions*>(QStringLiteral("windowActions"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

Workspace& WindowActions::workspace() const
{
    return controller_.workspace();
}

AssistantModel& WindowActions::assistant() const
{
    return controller_.assistant();
}

QAction* WindowActions::action(const QString& name) const
{
    const auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : found->second.action;
}

QAction* WindowActions::add(const QString& name, const QString& title, const QKeySequence& keys,
                            std::function<void()> run, ActionRule rule)
{
    // Names must be unique: emplace() below keeps an existing entry, so a second action of the
    // same name would be listed in order_ but governed by the first one's rule.
    Q_ASSERT(!entries_.contains(name));
    auto* action = new QAction(title, &controller_);
    // validate() finds an action's rule through this object name, so it must not change after the
    // action is added.
    action->setObjectName(name);
    action->setShortcut(keys);
    // The window's shortcuts work wherever the focus is in it, menu bar hidden or not.
    action->setShortcutContext(Qt::WindowShortcut);
    // Must be read before the rule is moved into entries_ below.
    action->setCheckable(bool(rule.checked));
    controller_.addAction(action);
    connect(action, &QAction::triggered, this, [this, name, run = std::move(run)] {
        // The state may have moved on since the last validation: check again.
        const Entry& entry = entries_.at(name);
        // The entry is looked up when the action fires, so this is the stored rule. If it now says
        // no, the command is dropped silently.
        if (entry.rule.enabled && !entry.rule.enabled(state())) return;
        run();
    });
    entries_.emplace(name, Entry{action, std::move(rule)});
    order_.push_back(action);
    return action;
}

ActionState WindowActions::state() const
{
    ActionState state;
    Workspace& workspace = controller_.workspace();
    state.document = workspace.selected();
    // With no document selected this is false, as it is for one in review.
    state.canEdit = state.document && !state.document->inReview();
    state.bulk = bulkApproval(workspace);
    state.verification = verificationTarget(workspace);
    state.assistantRunning = controller_.assistant().isRunning();
    QWidget* focus = QApplication::focusWidget();
    // Focus in another window doesn't count, nor does focus in a MarkdownTextView. A QLineEdit
    // inside this window gives true.
    state.otherTextHasFocus = focus && focus->window() == &controller_ && isTextField(focus) &&
                              !qobject_cast<MarkdownTextView*>(focus);
    return state;
}

void WindowActions::validate()
{
    // Changing an action emits signals that could lead back here; such a nested call returns at
    // once instead of starting over.
    if (validating_) return;
    validating_ = true;
    // One snapshot serves every rule, so all actions are judged by the same state.
    const ActionState current = state();
    for (QAction* action : order_) {
        const ActionRule& rule = entries_.at(action->objectName()).rule;
        if (rule.title) action->setText(rule.title(current));
        // Runs after the title, so it can still override the text, and before the check mark and
        // enabled state, which therefore win over anything it sets for those.
        if (rule.adorn) rule.adorn(*action, current);
        if (rule.checked) action->setChecked(rule.checked(current));
        action->setEnabled(!rule.enabled || rule.enabled(current));
    }
    // Cleared before the signal, so a slot that calls validate() gets a full pass.
    validating_ = false;
    emit validated(current);
}

void WindowActions::validateOnShow(QMenu& menu)
{
    // A menu may open between a change on disk and the refresh that reports it.
    connect(&menu, &QMenu::aboutToShow, this, &WindowActions::validate);
}

void WindowActions::observe()
{
    Workspace& workspace = controller_.workspace();
    // The signals in one list must share a signature, or the list's type can't be deduced. A
    // signal with other parameters needs a connect of its own.
    for (auto signal :
         {&Workspace::foldersChanged, &Workspace::specsChanged, &Workspace::itemsChanged, &Workspace::duplicatesChanged,
          &Workspace::selectedFolderChanged, &Workspace::selectedItemPathsChanged, &Workspace::itemFilterChanged,
          &Workspace::tabsChanged, &Workspace::refreshed}) {
        connect(&workspace, signal, this, &WindowActions::validate);
    }
    for (auto signal : {&WorkspaceWindowController::modeChanged, &WorkspaceWindowController::sidebarVisibleChanged,
                        &WorkspaceWindowController::chatVisibleChanged})
        connect(&controller_, signal, this, &WindowActions::validate);
    // Goes through followSelectedDocument() rather than validate(), as the per-document
    // connections must move first; that function validates at its end.
    connect(&workspace, &Workspace::selectedDocumentChanged, this, &WindowActions::followSelectedDocument);
    AppSettings& settings = workspace.settings();
    connect(&settings, &AppSettings::inlineRenderingChanged, this, &WindowActions::validate);
    connect(&settings, &AppSettings::showOtherFoldersChanged, this, &WindowActions::validate);
    connect(&settings, &AppSettings::spellCheckChanged, this, &WindowActions::validate);
    connect(&controller_.repoLists(), &RepoLists::favoritesChanged, this, &WindowActions::validate);
    connect(&assistant(), &AssistantModel::isRunningChanged, this, &WindowActions::validate);
    connect(&assistant(), &AssistantModel::keyStatusChanged, this, &WindowActions::validate);
    // The focus also moves while a widget is being destroyed, when the rules must not look at it yet.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Either widget may be null. Leaving this window matters as much as entering it, since
        // both can change otherTextHasFocus; moves wholly between other windows are ignored.
        if ((old && old->window() == &controller_) || (now && now->window() == &controller_))
            QMetaObject::invokeMethod(this, &WindowActions::validate, Qt::QueuedConnection);
    });
    controller_.installEventFilter(new WindowStateWatcher(*this));
}

void WindowActions::followSelectedDocument()
{
    // Without this, documents left behind would keep triggering validations, and returning to one
    // would connect it twice.
    for (const QMetaObject::Connection& connection : documentConnections_) disconnect(connection);
    documentConnections_.clear();
    if (Document* document = controller_.selectedDocument()) {
        for (auto signal : {&Document::infoChanged, &Document::inReviewChanged, &Document::saved, &Document::pathChanged}) {
            documentConnections_.push_back(connect(document, signal, this, &WindowActions::validate));
        }
    }
    // Copy availability changes with the text selection, so rules that depend on selected text are
    // applied again.
    if (EditorController* editor = controller_.selectedEditor()) {
        documentConnections_.push_back(
            connect(&editor->textView(), &QPlainTextEdit::copyAvailable, this, &WindowActions::validate));
    }
    // Runs even when nothing is selected, so that actions needing a document become disabled.
    validate();
}

Document* WindowActions::selectedDocument() const
{
    return controller_.selectedDocument();
}

EditorController* WindowActions::selectedEditor() const
{
    return controller_.selectedEditor();
}

EditorController* WindowActions::editorForCommand()
{
    if (!controller_.selectedDocument()) return nullptr;
    // The mode changes before the editor is fetched and focused. Split mode is kept. Callers must
    // still handle a null result, which also covers having no document.
    if (controller_.mode() == EditorMode::preview) controller_.setMode(EditorMode::source);
    EditorController* editor = controller_.selectedEditor();
    if (editor && editor->textView().window()) editor->textView().setFocus(Qt::OtherFocusReason);
    return editor;
}

}  // namespace agendo::ui
