/*
 * Adds the toolbar's own actions to a window's catalogue and builds a QToolBar from a layout of
 * item identifiers. The actions are added once, in the constructor, and outlive the bar; apply()
 * throws the bar away and makes a new one whenever the layout changes. Command buttons forward to
 * the catalogue's menu actions, while mode segments and format buttons act on the window or editor
 * themselves. A change made in one window goes through applyEverywhere(), which stores it and
 * applies it to the toolbars of all windows. The catalogue's validated signal then keeps
 * accessible names and pull-downs in step with the state.
 */
#include "window/window_toolbar.h"

#include "editor/editor_controller.h"
#include "editor/format_command.h"
#include "editor/markdown_text_view.h"
#include "icons/symbol_icons.h"
#include "kit/view_texts.h"
#include "model/app_settings.h"
#include "model/assistant/assistant_model.h"
#include "model/assistant/quick_actions.h"
#include "model/document.h"
#include "model/editor_mode.h"
#include "model/workspace.h"
#include "window/customize_toolbar_dialog.h"
#include "window/window_actions.h"
#include "window/workspace_window_controller.h"

#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace agendo::ui {
namespace {

// The dynamic property in which show() leaves an action's accessible name for validated() to copy
// onto its button. QAction itself has no such field.
const char* const accessibleNameProperty = "accessibleName";

// What a toolbar button shows; its accessible name is the image's description.
void show(QAction& action, const QString& symbol, const QString& description, const QString& label,
          const QString& tooltip)
{
    // Also called again on each validation by the adorn callbacks, so it sets every part and
    // leaves nothing over from the state before.
    action.setIcon(symbolIcon(symbol));
    action.setProperty(accessibleNameProperty, description);
    action.setText(label);
    action.setIconText(label);
    action.setToolTip(tooltip);
}

// Empty both for an unknown name and for an action without a shortcut. The text is read from the
// action, so hints follow whatever shortcut it has at the time.
QString keysOf(const WindowActions& actions, const QString& name)
{
    const QAction* action = actions.action(name);
    return action ? action->shortcut().toString(QKeySequence::NativeText) : QString();
}

// `text` with the key hint of the command `name`, e.g. "Attach files (Ctrl+Shift+A)".
QString withKeys(const WindowActions& actions, const QString& text, const QString& name, const QString& end = {})
{
    const QString keys = keysOf(actions, name);
    // All three parts are put in by one arg() call, so a percent sign in the text is not taken for
    // a place marker. Without a shortcut the brackets are dropped as well.
    return keys.isEmpty() ? text + end : QStringLiteral("%1 (%2)%3").arg(text, keys, end);
}

// The enabled test of the format buttons, used again by validated() for the pull-downs, so both
// switch together.
bool canEditDocument(const ActionState& state)
{
    return state.canEdit;
}

// A selection of several items, held in `bulk`, takes precedence over the shown document. With
// three items still to approve the label is "Approve 3"; when the click would withdraw approval it
// is "Approved". With no document the button looks as it does for an unapproved one, and its
// enabled state is decided by canApprove.
void adornApproval(const WindowActions& actions, QAction& action, const ActionState& state)
{
    const QString keys = keysOf(actions, QStringLiteral("toggleApproval"));
    if (state.bulk) {
        const qsizetype count = state.bulk->paths.size();
        if (state.bulk->approve) {
            show(action, QStringLiteral("checkmark.seal"), QStringLiteral("Approve"), QStringLiteral("Approve %1").arg(count),
                 QStringLiteral("Approve the %1 selected items for implementation (%2).").arg(count).arg(keys));
        } else {
            show(action, QStringLiteral("checkmark.seal.fill"), QStringLiteral("Withdraw Approval"), QStringLiteral("Approved"),
                 QStringLiteral("Withdraw approval for the %1 selected items (%2).").arg(count).arg(keys));
        }
    } else if (state.document && state.document->info().approved == true) {
        // The filled seal shows the present state, while the accessible name tells what a click
        // does.
        show(action, QStringLiteral("checkmark.seal.fill"), QStringLiteral("Withdraw Approval"), QStringLiteral("Approved"),
             QStringLiteral("Approved for implementation. Click to withdraw approval (%1).").arg(keys));
    } else {
        show(action, QStringLiteral("checkmark.seal"), QStringLiteral("Approve"), QStringLiteral("Approve"),
             QStringLiteral("Approve this item for implementation (%1). Agents implement approved items only.").arg(keys));
    }
}

// Goes from the special case to the general: nothing to verify, a click that would take the mark
// back, several bugs, one bug. The order matters, since the later branches read `verification` and
// rely on the first having ruled out an empty one.
void adornVerification(const WindowActions& actions, QAction& action, const ActionState& state)
{
    const QString keys = keysOf(actions, QStringLiteral("toggleVerified"));
    const QString mark = QStringLiteral("checkmark.shield");
    const QString markDescription = QStringLiteral("Mark as Verified");
    if (!state.verification) {
        show(action, mark, markDescription, QStringLiteral("Verify"),
             QStringLiteral("Mark a bug as verified (%1). Open a bug to use it.").arg(keys));
    } else if (!state.verification->verify) {
        show(action, QStringLiteral("checkmark.shield.fill"), QStringLiteral("Verified"), QStringLiteral("Verified"),
             QStringLiteral("Verified: the steps to reproduce no longer fail. Click to mark as fixed but not verified (%1).")
                 .arg(keys));
    } else if (const qsizetype count = state.verification->paths.size(); count >= 2) {
        // Only two or more bugs put a number on the label: four selected give "Verify 4", while a
        // single path gets the plain wording below.
        show(action, mark, markDescription, QStringLiteral("Verify %1").arg(count),
             QStringLiteral("Mark the %1 selected bugs as verified (%2).").arg(count).arg(keys));
    } else {
        show(action, mark, markDescription, QStringLiteral("Verify"),
             QStringLiteral("Mark this bug as verified: the steps to reproduce no longer fail (%1).").arg(keys));
    }
}

// Makes an empty bar and docks it at the top of the window. The window is its parent; the caller
// fills it and sets whether it shows.
QToolBar* makeToolbar(WorkspaceWindowController& controller)
{
    auto* toolbar = new QToolBar(QStringLiteral("Toolbar"), &controller);
    toolbar->setObjectName(ToolbarItems::storeKey);
    toolbar->setAccessibleName(QStringLiteral("Toolbar"));
    // Fixed in place, since the stored layout holds items and visibility but is never told of a
    // bar dragged elsewhere.
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The menu's Show Toolbar is the one switch.
    toolbar->toggleViewAction()->setVisible(false);
    // Qt's own button that shows what a narrow window has no room for comes without a name.
    if (auto* more = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("More Toolbar Items"));
        more->setToolTip(QStringLiteral("More Toolbar Items"));
    }
    controller.addToolBar(Qt::TopToolBarArea, toolbar);
    return toolbar;
}

}  // namespace

// The order of these steps matters. The actions must exist before apply() looks them up by name,
// and the signal must be connected before apply() asks for the first validation. The window is the
// parent, which ends this object's life with the window's and lets of() find it among the direct
// children.
WindowToolbar::WindowToolbar(WorkspaceWindowController& controller, WindowActions& actions)
    : QObject(&controller), controller_(controller), actions_(actions)
{
    setObjectName(QStringLiteral("windowToolbar"));
    addActions();
    connect(&actions_, &WindowActions::validated, this, &WindowToolbar::validated);
    apply(ToolbarItems::load(actions_.workspace().settings().defaults()));
}

// Gives null for a null window and for one without a toolbar, such as a dialog, so callers can
// pass any top-level widget. The name must match the one set in the constructor.
WindowToolbar* WindowToolbar::of(const QWidget* window)
{
    return window ? window->findChild<WindowToolbar*>(QStringLiteral("windowToolbar"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// Makes a handler that triggers another action of the catalogue, so that the behaviour stays in
// one place and the button has just its own look. The target must be in the catalogue before this
// object is made.
std::function<void()> WindowToolbar::forwardTo(const char* name) const
{
    // Looked up once, now: a name no action has stops the window's making, not a later click.
    QAction* target = actions_.action(QString::fromLatin1(name));
    if (!target) qFatal("The toolbar forwards to \"%s\", which no window action is named.", name);
    // The handler holds a guarded pointer and does nothing once the target is gone.
    return [target = QPointer<QAction>(target)] {
        if (target) target->trigger();
    };
}

void WindowToolbar::addActions()
{
    addArrangementActions();
    addCommandButtons();
    addModeSegments();
    addFormatButtons();
}

void WindowToolbar::addArrangementActions()
{
    actions_.add(QStringLiteral("toggleToolbarShown"), QStringLiteral("Show Toolbar"), {},
                 [this] {
                     // Works on a copy: `layout_` itself changes in apply(), which
                     // applyEverywhere() also calls for this window.
                     ToolbarLayout changed = layout_;
                     changed.visible = !changed.visible;
                     applyEverywhere(changed);
                 },
                 {.checked = [this](const ActionState&) { return layout_.visible; }});
    actions_.add(QStringLiteral("runToolbarCustomizationPalette"), QStringLiteral("Customize Toolbar\u2026"), {}, [this] {
        // The dialog starts from the present layout. When it returns nothing, neither the bars nor
        // the stored layout change.
        if (const std::optional<ToolbarLayout> chosen = CustomizeToolbarDialog::ask(&controller_, layout_))
            applyEverywhere(*chosen);
    });
}

// These buttons are actions apart from the menu's, named with "toolbar." in front, because they
// need short labels, icons and tooltips of their own. Fixed looks are set once with show(); those
// that depend on the state are set by an adorn callback.
void WindowToolbar::addCommandButtons()
{
    WindowActions& actions = actions_;
    AppSettings& settings = actions.workspace().settings();
    QAction* sidebar = actions.add(QStringLiteral("toolbar.toggleSidebar"), QStringLiteral("Toggle Sidebar"), {},
                                   forwardTo("toggleSidebarSection"));
    show(*sidebar, QStringLiteral("sidebar.left"), QStringLiteral("Toggle Sidebar"), QStringLiteral("Sidebar"),
         withKeys(actions, QStringLiteral("Toggle Sidebar"), QStringLiteral("toggleSidebarSection")));
    // The check mark and the tooltip both read the setting afresh at each validation. With inline
    // rendering on, the tooltip offers to hide the images; with it off, to show them.
    actions.add(QStringLiteral("toolbar.inlineRender"), QStringLiteral("Inline"), {}, forwardTo("toggleInlineRendering"),
                {.checked = [&settings](const ActionState&) { return settings.inlineRendering(); },
                 .adorn = [&actions, &settings](QAction& action, const ActionState&) {
                     show(action, QStringLiteral("text.below.photo"), QStringLiteral("Show Images and Diagrams Inline"),
                          QStringLiteral("Inline"),
                          withKeys(actions,
                                   settings.inlineRendering() ? QStringLiteral("Hide Images and Diagrams in the Editor")
                                                              : QStringLiteral("Show Images and Diagrams in the Editor"),
                                   QStringLiteral("toggleInlineRendering")));
                 }});
    actions.add(QStringLiteral("toolbar.approve"), QStringLiteral("Approve"), {}, forwardTo("toggleApproval"),
                {.enabled = canApprove, .adorn = [&actions](QAction& action, const ActionState& state) {
                     adornApproval(actions, action, state);
                 }});
    // Enabled exactly when there is something to verify or to take back, the same value
    // adornVerification() chooses its wording by.
    actions.add(QStringLiteral("toolbar.verify"), QStringLiteral("Verify"), {}, forwardTo("toggleVerified"),
                {.enabled = [](const ActionState& state) { return state.verification.has_value(); },
                 .adorn = [&actions](QAction& action, const ActionState& state) {
                     adornVerification(actions, action, state);
                 }});
    addDocumentButtons();
}

void WindowToolbar::addDocumentButtons()
{
    WindowActions& actions = actions_;
    // Needs an export hook and a shown document that is no longer a pending new file.
    QAction* pdf = actions.add(QStringLiteral("toolbar.exportPDF"), QStringLiteral("PDF"), {}, forwardTo("exportPDF"),
                               {[&actions](const ActionState& state) {
                                   return actions.hooks().exportPDF && state.document &&
                                          !state.document->isPendingNewFile();
                               }});
    // Falls back to another symbol when the icon set has none by the first name, so the button is
    // not left without a picture.
    const QString pdfSymbol = symbolIcon(QStringLiteral("arrow.down.document")).isNull() ? QStringLiteral("doc.richtext")
                                                                                         : QStringLiteral("arrow.down.document");
    show(*pdf, pdfSymbol, QStringLiteral("Export as PDF"), QStringLiteral("PDF"),
         withKeys(actions, QStringLiteral("Export this item as a PDF"), QStringLiteral("exportPDF")));
    QAction* attach = actions.add(QStringLiteral("toolbar.attach"), QStringLiteral("Attach"), {}, forwardTo("attachFiles"));
    show(*attach, QStringLiteral("paperclip"), QStringLiteral("Attach Files"), QStringLiteral("Attach"),
         withKeys(actions, QStringLiteral("Attach files to this item"), QStringLiteral("attachFiles")));
    AssistantModel& assistant = actions.assistant();
    // Disabled while the assistant is running, and also when this quick action is not available.
    QAction* complete = actions.add(
        QStringLiteral("toolbar.completeAI"), QStringLiteral("Complete"), {}, forwardTo("runQuickAction.complete"),
        {[&assistant](const ActionState& state) {
            return !state.assistantRunning && isAvailable(QuickAction::complete, assistant);
        }});
    show(*complete, QStringLiteral("wand.and.stars"), QStringLiteral("Complete with AI"), QStringLiteral("Complete"),
         tooltipWithShortcut(description(QuickAction::complete),
                             actions.action(quickActionName(QuickAction::complete))->shortcut()));
    QAction* claude = actions.add(QStringLiteral("toolbar.claude"), QStringLiteral("Assistant"), {}, forwardTo("toggleClaudePanel"));
    show(*claude, QStringLiteral("sparkles"), QStringLiteral("Assistant"), QStringLiteral("Assistant"),
         withKeys(actions, QStringLiteral("Toggle the assistant panel"), QStringLiteral("toggleClaudePanel")));
}

// One checkable action for each editor mode. The group keeps a single one checked, and the checked
// callbacks take the truth from the window, so a mode changed by menu or shortcut shows here too.
void WindowToolbar::addModeSegments()
{
    auto* modes = new QActionGroup(this);
    const struct {
        EditorMode mode;
        const char* label;
        QString tooltip;
    } segments[] = {
        {EditorMode::source, "Source", QStringLiteral("Source")},
        {EditorMode::split, "Split",
         withKeys(actions_, QStringLiteral("Editor and preview side by side"), QStringLiteral("toggleSideBySide"))},
        {EditorMode::preview, "Preview", withKeys(actions_, QStringLiteral("Preview"), QStringLiteral("togglePreview"))},
    };
    // The handlers capture the window and a copy of the mode, not the segment, because the table
    // of segments is local to this call.
    WorkspaceWindowController& window = controller_;
    for (const auto& segment : segments) {
        QAction* action = actions_.add(QStringLiteral("toolbar.mode.") + editorModeName(segment.mode),
                                       QString::fromLatin1(segment.label), {},
                                       [&window, mode = segment.mode] { window.setMode(mode); },
                                       {.checked = [&window, mode = segment.mode](const ActionState&) {
                                           return window.mode() == mode;
                                       }});
        action->setToolTip(segment.tooltip);
        action->setActionGroup(modes);
    }
}

void WindowToolbar::addFormatButtons()
{
    WindowActions& actions = actions_;
    // The format buttons follow the document, not the focus: a click while the find field or the
    // composer has it gives the editor the focus first, and then formats.
    for (FormatCommand command : FormatCommands::all()) {
        // The ellipsis is dropped for the button, whose title also serves as tooltip and
        // accessible name.
        const QString title = FormatCommands::title(command).remove(u'\u2026');
        // Each command gets a button action, whether or not the layout shows it, so customising
        // needs no new actions. The editor is asked for at the click and may be null, in which
        // case nothing happens.
        QAction* button = actions.add(QStringLiteral("toolbar.") + formatActionName(command), title, {},
                                      [&actions, command] {
                                          if (EditorController* editor = actions.editorForCommand())
                                              editor->perform(command);
                                      },
                                      {canEditDocument});
        show(*button, FormatCommands::symbol(command), title, title, title);
    }
    // The table menu's own entry for other sizes.
    actions.add(QStringLiteral("toolbar.table.otherSize"), QStringLiteral("Other Size\u2026"), {},
                forwardTo("fmt.table"), {canFormat});
}

// Makes the bar match `layout`, in this window only and without storing it. The constructor uses
// it for the loaded layout, applyEverywhere() for a changed one.
void WindowToolbar::apply(const ToolbarLayout& layout)
{
    layout_ = layout;
    // Items come and go with customising: a new bar holds exactly the chosen ones.
    if (toolbar_) toolbar_->deleteLater();
    // The old bar is deleted later by the event loop, so `toolbar_` already points to the new one
    // when that happens. The actions do not belong to the bar and carry over.
    toolbar_ = makeToolbar(controller_);
    for (const QString& identifier : layout_.items) addItem(identifier);
    toolbar_->setVisible(layout_.visible);
    // The new buttons have no accessible names yet, and the Show Toolbar check mark may be out of
    // date.
    actions_.validate();
}

// Stores the layout once and gives it to every window that has a toolbar, so they all look alike.
// With three such windows there is one save, through the first one found, and three calls of
// apply(). Top-level widgets without a toolbar are passed over.
void WindowToolbar::applyEverywhere(const ToolbarLayout& layout)
{
    bool stored = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        WindowToolbar* toolbar = of(top);
        if (!toolbar) continue;
        if (!stored) ToolbarItems::save(toolbar->actions_.workspace().settings().defaults(), layout);
        stored = true;
        toolbar->apply(layout);
    }
}

// Turns one identifier of the layout into a button, separator, spacer or pull-down at the end of
// the bar. An identifier that fits no branch adds nothing, so a stored layout naming an unknown
// item still loads. "fmt.table" and "fmt.image" must be tested before the general "fmt." branch,
// or they would become plain buttons instead of pull-downs.
void WindowToolbar::addItem(const QString& identifier)
{
    using namespace ToolbarItems;
    // Layout identifiers on the left, catalogue names on the right. A new simple command button
    // needs a line here as well as its action in addCommandButtons() or addDocumentButtons().
    static const QHash<QString, QString> buttons{
        {toggleSidebar, "toolbar.toggleSidebar"}, {"inlineRender", "toolbar.inlineRender"},
        {"approve", "toolbar.approve"},            {"verify", "toolbar.verify"},
        {"exportPDF", "toolbar.exportPDF"},        {"attach", "toolbar.attach"},
        {"completeAI", "toolbar.completeAI"},      {"claude", "toolbar.claude"}};
    auto fmt = [](FormatCommand command) { return formatActionName(command); };
    if (const auto button = buttons.find(identifier); button != buttons.end()) {
        addButton(actions_.action(*button));
    } else if (identifier == separator) {
        toolbar_->addSeparator();
    } else if (identifier == space || identifier == flexibleSpace) {
        addSpacer(identifier == flexibleSpace);
    } else if (identifier == u"mode") {
        addModeSwitch();
    } else if (identifier == u"newItem") {
        addMenuButton(identifier, QStringLiteral("plus.square.on.square"), QStringLiteral("New"),
                      QStringLiteral("New feature, bug, task or agendo folder"),
                      {"newFeature", "newBug", "newTask", "newAgendoFolder"});
    } else if (identifier == u"heading") {
        // Paragraph comes first, ahead of the six levels.
        QStringList entries{fmt(FormatCommand::paragraph)};
        for (FormatCommand level : {FormatCommand::heading1, FormatCommand::heading2, FormatCommand::heading3,
                                    FormatCommand::heading4, FormatCommand::heading5, FormatCommand::heading6})
            entries.append(fmt(level));
        addMenuButton(identifier, QStringLiteral("textformat.size"), QStringLiteral("Heading"), QStringLiteral("Heading"),
                      entries);
    } else if (identifier == u"alert") {
        QStringList entries;
        for (FormatCommand alert : FormatCommands::alerts()) entries.append(fmt(alert));
        addMenuButton(identifier, QStringLiteral("exclamationmark.bubble"), QStringLiteral("Alert"),
                      QStringLiteral("Insert a GitHub alert (Note, Tip, Important, Warning, Caution)"), entries);
    } else if (identifier == u"fmt.table") {
        // Four ready sizes and the entry for others, then, behind the separator, the two commands
        // that work on existing text.
        addMenuButton(identifier, QStringLiteral("tablecells"), QStringLiteral("Table"),
                      QStringLiteral("Insert or format a table"),
                      {tableSizeActionName(2, 2), tableSizeActionName(3, 3), tableSizeActionName(4, 3),
                       tableSizeActionName(4, 4), "toolbar.table.otherSize", "-", fmt(FormatCommand::convertToTable),
                       fmt(FormatCommand::formatTable)});
    } else if (identifier == u"fmt.image") {
        addMenuButton(identifier, QStringLiteral("photo"), QStringLiteral("Image"),
                      QStringLiteral("Add an image file to the item's images folder, or insert a link to a web image"),
                      {fmt(FormatCommand::image), fmt(FormatCommand::imageLink)});
    } else if (identifier.startsWith(u"fmt.")) {
        // An identifier "fmt.x" asks for "toolbar.fmt.x", the form of name addFormatButtons()
        // gives its actions.
        addButton(actions_.action(QStringLiteral("toolbar.") + identifier));
    }
}

void WindowToolbar::addButton(QAction* action)
{
    // An unknown format identifier arrives here as null.
    if (!action) return;
    toolbar_->addAction(action);
}

// Makes a button that does nothing but open a menu of catalogue actions. As in the menu bar, "-"
// stands for a separator and unknown names are left out.
void WindowToolbar::addMenuButton(const QString& identifier, const QString& symbol, const QString& accessibleName,
                                  const QString& tooltip, const QStringList& entries)
{
    // Owned by the bar, because a tool button does not take over the menu set on it. When apply()
    // replaces the bar, the menu goes too.
    auto* menu = new QMenu(toolbar_);
    for (const QString& name : entries) {
        if (name == u"-") {
            menu->addSeparator();
        } else if (QAction* action = actions_.action(name)) {
            menu->addAction(action);
        }
    }
    actions_.validateOnShow(*menu);
    auto* button = new QToolButton;
    // validated() finds the editing pull-downs by this name, so it has to stay the layout's
    // identifier.
    button->setObjectName(identifier);
    button->setIcon(symbolIcon(symbol));
    button->setToolTip(tooltip);
    button->setAccessibleName(accessibleName);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    // The bar takes ownership of the button.
    toolbar_->addWidget(button);
}

// Puts the three mode actions side by side in one widget, so that the layout treats the switch as
// a single item.
void WindowToolbar::addModeSwitch()
{
    auto* modeSwitch = new QWidget;
    modeSwitch->setObjectName(QStringLiteral("mode"));
    modeSwitch->setAccessibleName(QStringLiteral("Mode"));
    modeSwitch->setToolTip(QStringLiteral("Source, Side by Side or Preview (%1 toggles Preview, %2 Side by Side)")
                               .arg(keysOf(actions_, QStringLiteral("togglePreview")),
                                    keysOf(actions_, QStringLiteral("toggleSideBySide"))));
    auto* layout = new QHBoxLayout(modeSwitch);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (EditorMode mode : {EditorMode::source, EditorMode::split, EditorMode::preview}) {
        // Must name an action made by addModeSegments(), since its text is read below without a
        // test for null.
        QAction* action = actions_.action(QStringLiteral("toolbar.mode.") + editorModeName(mode));
        auto* button = new QToolButton;
        // The default action gives the button its text, tooltip, check mark and click, so no
        // further connection is needed.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Set here because validated() does not reach inside this widget: it names the bar's own
        // items only.
        button->setAccessibleName(action->text());
        button->setAutoRaise(true);
        layout->addWidget(button);
    }
    toolbar_->addWidget(modeSwitch);
}

// A flexible spacer takes up the room left over and pushes what follows towards the far end; a
// fixed one is 12 pixels wide.
void WindowToolbar::addSpacer(bool flexible)
{
    auto* spacer = new QWidget;
    if (flexible) {
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        spacer->setFixedWidth(12);
    }
    toolbar_->addWidget(spacer);
}

// Runs after the catalogue has been validated. Names are copied again each time because an adorn
// callback may have changed them, for example from "Approve" to "Withdraw Approval".
void WindowToolbar::validated(const ActionState& state)
{
    // There is no bar until the first apply(), and the signal is connected before that.
    if (!toolbar_) return;
    for (QAction* action : toolbar_->actions()) {
        QWidget* widget = toolbar_->widgetForAction(action);
        if (!widget) continue;
        const QVariant name = action->property(accessibleNameProperty);
        if (name.isValid()) {
            // The name left by show() wins over the action's text, which may be a short label such
            // as "PDF".
            widget->setAccessibleName(name.toString());
        } else if (!action->text().isEmpty() && !qobject_cast<QWidgetAction*>(action)) {
            widget->setAccessibleName(action->text().remove(u'\u2026'));
        }
    }
    // The pull-downs of the editing commands need an editable document.
    for (const char* editing : {"heading", "alert", "fmt.table", "fmt.image"}) {
        // A pull-down the layout leaves out is not found and is skipped.
        if (auto* button = toolbar_->findChild<QToolButton*>(QString::fromLatin1(editing)))
            button->setEnabled(canEditDocument(state));
    }
}

// The window owns the new object through its parent, so no pointer is kept here;
// WindowToolbar::of() finds it again.
void installWindowToolbar(WorkspaceWindowController& controller, WindowActions& actions)
{
    new WindowToolbar(controller, actions);
}

}  // namespace agendo::ui
