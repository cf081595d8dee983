// The assistant's commands: its quick actions, a new conversation, and
// asking about the editor's selection.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "icons/symbol_icons.h"
#include "kit/view_texts.h"
#include "model/assistant/assistant_model.h"
#include "model/assistant/quick_actions.h"
#include "model/document_text.h"
#include "model/workspace.h"
#include "window/window_actions.h"
#include "window/workspace_window_controller.h"
#include "kit/desktop_hooks.h"


namespace agendo::ui {
namespace {

// Each selected line quoted, then a blank line.
QString quotedSelection(const QString& selected)
{
    // Empty lines survive the split and get a marker too, which keeps the quote in one piece:
    // "a\n\nb" becomes "> a\n> \n> b" and then the blank line that ends the quote.
    QStringList lines = selected.split(u'\n');
    for (QString& line : lines) line.prepend(QStringLiteral("> "));
    return lines.join(u'\n') + QStringLiteral("\n\n");
}

QString selectedText(const EditorController& editor)
{
    // The cursor's own `selectedText()` would separate paragraphs with U+2029, while
    // `quotedSelection` splits at '\n'.
    return savedFormOfSelection(editor.textView().textCursor());
}

}  // namespace

QString quickActionName(QuickAction action)
{
    // The name is built from the raw value, so changing a raw value renames the command.
    return QStringLiteral("runQuickAction.") + rawValue(action);
}

void addAssistantActions(WindowActions& actions)
{
    AssistantModel& assistant = actions.assistant();
    // Only quick actions with a row here get a command from the loop below.
    const std::pair<QuickAction, const char*> keyed[] = {
        {QuickAction::complete, "Ctrl+Alt+I"}, {QuickAction::checkProgress, ""}, {QuickAction::checkFolder, ""},
        {QuickAction::expand, "Ctrl+Alt+E"}};
    for (const auto& [quick, keys] : keyed) {
        // `quick` is captured by value because the loop variable is gone when the command runs;
        // `assistant` is a reference and has to outlive the action.
        QAction* action = actions.add(
            quickActionName(quick), title(quick), QKeySequence(QString::fromLatin1(keys)),
            [&assistant, quick] { runQuickAction(assistant, quick); },
            {[&assistant, quick](const ActionState& state) {
                return !state.assistantRunning && isAvailable(quick, assistant);
            }});
        // The shortcut is read back from the action, so this must follow `add`. The text is made
        // once and doesn't follow later shortcut changes.
        action->setToolTip(tooltipWithShortcut(description(quick), action->shortcut()));
        if (quick == QuickAction::expand) action->setIcon(symbolIcon(symbolName(quick)));
    }
    actions.add(QStringLiteral("deleteCurrentSession"), QStringLiteral("New Conversation"),
                QKeySequence(QStringLiteral("Ctrl+Shift+Backspace")), [&assistant] { assistant.newConversation(); },
                {[](const ActionState& state) { return !state.assistantRunning; }});
    actions.add(QStringLiteral("askClaudeAboutSelection"), QStringLiteral("Ask Assistant About Selection"),
                QKeySequence(QStringLiteral("Ctrl+L")),
                [&actions, &assistant] {
                    // Looked up at each trigger, since the selected editor can change or be
                    // absent. The selection is tested again here, as it may have gone since the
                    // rule was last evaluated; then the draft stays untouched.
                    EditorController* editor = actions.selectedEditor();
                    if (!editor || !editor->textView().textCursor().hasSelection()) {
                        desktopHooks().beep();
                        return;
                    }
                    // Replaces the draft without sending it; the chat is then shown so the user
                    // can add the question below the quote.
                    assistant.setDraft(quotedSelection(selectedText(*editor)));
                    actions.controller().setChatVisible(true);
                },
                {[&actions](const ActionState& state) {
                    EditorController* editor = actions.selectedEditor();
                    // The null test must come before the editor is used.
                    return state.canEdit && editor && editor->textView().textCursor().hasSelection();
                }});
}

}  // namespace agendo::ui
