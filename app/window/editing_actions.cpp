// The editing commands: the format commands and table operations for the
// selected document's editor, table sizes, the standard edits of whichever
// text field has the focus, find, and spell checking.
#include "editor/editor_controller.h"
#include "editor/format_command.h"
#include "editor/markdown_text_view.h"
#include "editor/table_assist.h"
#include "editor/table_op.h"
#include "icons/symbol_icons.h"
#include "model/app_settings.h"
#include "model/document.h"
#include "model/workspace.h"
#include "window/window_actions.h"
#include "window/workspace_window_controller.h"

#include <scrivlet/markdown_editing.h>
#include <scrivlet/markdown_table.h>
#include <scrivlet/table_editor.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace agendo::ui {

// The part after the dot is the command's raw value, so an action can be found again from its
// command alone.
QString formatActionName(FormatCommand command)
{
    return QStringLiteral("fmt.") + FormatCommands::rawValue(command);
}

QString tableActionName(TableOp op)
{
    return QStringLiteral("table.") + TableOps::rawValue(op);
}

QString tableSizeActionName(int columns, int rows)
{
    // Columns come first: 4 columns and 3 rows give "table.size.4x3".
    return QStringLiteral("table.size.%1x%2").arg(columns).arg(rows);
}

bool canFormat(const ActionState& state)
{
    // An editable document is not enough: while another text field has the focus, the format and
    // table commands are held back.
    return state.canEdit && !state.otherTextHasFocus;
}

namespace {

// An empty table of `columns` and `rows` counting the header, its first header cell selected.
void insertTable(EditorController& editor, int columns, int rows)
{
    // The table is made from its body rows, so the header is taken off: a size of 4 columns by 3
    // rows asks for 2 body rows.
    const scrivlet::MarkdownTable table = scrivlet::MarkdownTable::empty(rows - 1, columns);
    const QTextCursor cursor = editor.textView().textCursor();
    // Qt gives a start and an end position, while Range holds a start and a length: a selection
    // from 5 to 9 becomes {5, 4}.
    const scrivlet::Range selection{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    // The insertion goes through one apply call, so the text and the new selection change together
    // under one action name.
    editor.apply(scrivlet::MarkdownEditing::insertBlock(editor.text(), selection, table.formatted(),
                                                        scrivlet::TableEditor::cellRange(table, 0, 0)),
                 QStringLiteral("Insert Table"));
}

// The focused text field of this window, which the standard edits act on.
QWidget* editTarget(const WorkspaceWindowController& window)
{
    QWidget* focus = QApplication::focusWidget();
    // The focus may be nowhere or in another window, such as a dialog; the edits then have no
    // target here.
    if (!focus || focus->window() != &window) return nullptr;
    // These three Qt classes all have the slots undo, redo, cut, copy, paste and selectAll, which
    // addStandardEdits calls by name. A class added here needs them too, and a branch in each
    // helper below.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus))
        return focus;
    return nullptr;
}

bool isReadOnly(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(field)) return rich->isReadOnly();
    // A widget of none of these kinds counts as read-only, which turns off the rules that need
    // room to write.
    return true;
}

bool hasSelection(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->hasSelectedText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->textCursor().hasSelection();
    if (const auto* rich = qobject_cast<const QTextEdit*>(field)) return rich->textCursor().hasSelection();
    return false;
}

bool canUndo(const QWidget* field, bool redo)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return redo ? line->isRedoAvailable() : line->isUndoAvailable();
    // Both kinds of multi-line field keep their undo history in their document, so one test at the
    // end serves both. A field of another kind leaves the pointer null and gives false.
    const QTextDocument* document = nullptr;
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) document = plain->document();
    if (const auto* rich = qobject_cast<const QTextEdit*>(field)) document = rich->document();
    return document && (redo ? document->isRedoAvailable() : document->isUndoAvailable());
}

void pastePlainText(QWidget* field)
{
    // Only the clipboard's plain text is read, so any formatting offered beside it is left out.
    const QString text = QGuiApplication::clipboard()->text();
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // A selection in the field is replaced by the inserted text.
        line->insert(text);
    } else if (auto* editor = qobject_cast<MarkdownTextView*>(field)) {
        // The app's own view is asked for before Qt's multi-line classes because the first cast
        // that fits wins, and its text has to go through pasteText.
        editor->pasteText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->insertPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        rich->insertPlainText(text);
    }
}

void deleteSelection(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // Without a selection del would remove the character to the right of the cursor, so this
        // relies on the Delete action's rule, which asks for a selection.
        line->del();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        // textCursor returns a copy, but removing through it changes the document itself, so the
        // cursor need not be set back on the field.
        plain->textCursor().removeSelectedText();
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        rich->textCursor().removeSelectedText();
    }
}

void addFormatActions(WindowActions& actions)
{
    for (FormatCommand command : FormatCommands::all()) {
        const QString raw = FormatCommands::rawValue(command);
        // Worked out once per command and copied into the rule below, which is asked long after
        // this loop has ended.
        const bool movesLines = command == FormatCommand::moveLineUp || command == FormatCommand::moveLineDown;
        QAction* action = actions.add(
            formatActionName(command), FormatCommands::title(command), FormatCommands::shortcut(command),
            [&actions, command] {
                // The editor is looked up at each trigger rather than kept, because the selected
                // document can change in between; null means there is none to act on.
                if (EditorController* editor = actions.editorForCommand()) editor->perform(command);
            },
            {[movesLines](const ActionState& state) {
                // Moving lines in review only beeps; it stays enabled there as the one format command.
                if (state.document && state.document->inReview()) return movesLines;
                // Outside review the line moves follow the same rule as the other format commands.
                return canFormat(state);
            }});
        // Of the Format menu's items, only the alerts carry their image.
        const auto& alerts = FormatCommands::alerts();
        if (std::find(alerts.begin(), alerts.end(), command) != alerts.end())
            action->setIcon(symbolIcon(FormatCommands::symbol(command)));
        // A command without a tooltip of its own shows its title instead.
        action->setToolTip(FormatCommands::tooltip(command).isEmpty() ? FormatCommands::title(command)
                                                                      : FormatCommands::tooltip(command));
    }
}

void addTableActions(WindowActions& actions)
{
    for (TableOp op : TableOps::all()) {
        QString title = TableOps::title(op);
        // This one title is set here, with an ellipsis, in place of the one TableOps gives.
        if (op == TableOp::edit) title = QStringLiteral("Edit Table\u2026");
        actions.add(tableActionName(op), title, {},
                    [&actions, op] {
                        if (EditorController* editor = actions.editorForCommand()) editor->tables().performTableOp(op);
                    },
                    {canFormat});
    }
    // Pairs of columns and rows with the header counted as a row, so {4, 3} makes a header and two
    // body rows.
    const std::pair<int, int> sizes[] = {{2, 2}, {3, 3}, {4, 3}, {4, 4}};
    for (const auto& [columns, rows] : sizes) {
        actions.add(tableSizeActionName(columns, rows), QStringLiteral("%1 \u00D7 %2 Table").arg(columns).arg(rows), {},
                    [&actions, columns, rows] {
                        // The size is copied into the callback, since the loop's own variables are
                        // gone by the time it runs.
                        if (EditorController* editor = actions.editorForCommand()) insertTable(*editor, columns, rows);
                    },
                    {canFormat});
    }
}

void addStandardEdits(WindowActions& actions)
{
    WorkspaceWindowController& window = actions.controller();
    // What a field offers: a selection to cut, copy or delete, a step to undo or redo, room to write.
    enum Needs { anything, writable, selection, writableSelection, undoStep, redoStep };
    // Builds the rule for one need. The focused field is looked up each time the rule is asked, so
    // one action follows the user from field to field. ActionState is ignored, because these edits
    // depend on the field and not on the selected document.
    const auto rule = [&window](Needs needs) {
        return ActionRule{[&window, needs](const ActionState&) {
            QWidget* field = editTarget(window);
            if (!field) return false;
            switch (needs) {
            case anything: return true;
            case writable: return !isReadOnly(field);
            case selection: return hasSelection(field);
            case writableSelection: return !isReadOnly(field) && hasSelection(field);
            // A read-only field refuses undo and redo even when its history holds steps.
            case undoStep: return !isReadOnly(field) && canUndo(field, false);
            case redoStep: return !isReadOnly(field) && canUndo(field, true);
            }
            return false;
        }};
    };
    // The slot is a name that Qt looks up at run time, so a misspelt one still compiles and fails
    // only when the action is triggered.
    const struct {
        const char* name;
        const char* title;
        QKeySequence keys;
        const char* slot;
        Needs needs;
    } edits[] = {
        {"undo", "Undo", QKeySequence::Undo, "undo", undoStep},
        {"redo", "Redo", QKeySequence(QStringLiteral("Ctrl+Shift+Z")), "redo", redoStep},
        {"cut", "Cut", QKeySequence::Cut, "cut", writableSelection},
        {"copy", "Copy", QKeySequence::Copy, "copy", selection},
        {"paste", "Paste", QKeySequence::Paste, "paste", writable},
        {"selectAll", "Select All", QKeySequence::SelectAll, "selectAll", anything},
    };
    for (const auto& edit : edits) {
        // The callback copies the slot's pointer and not the table entry: the string literal lives
        // as long as the program, the table only until this function returns.
        actions.add(QString::fromLatin1(edit.name), QString::fromLatin1(edit.title), edit.keys,
                    [&window, slot = edit.slot] {
                        // Looked up again at the trigger, since the focus may have moved after the
                        // rule was last asked.
                        if (QWidget* field = editTarget(window)) QMetaObject::invokeMethod(field, slot);
                    },
                    rule(edit.needs));
    }
    // This edit and Delete below stand outside the table because no single slot name serves the
    // three field classes; their helpers choose the call by class.
    actions.add(QStringLiteral("pasteAsPlainText"), QStringLiteral("Paste as Plain Text"),
                QKeySequence(QStringLiteral("Ctrl+Shift+V")),
                [&window] {
                    if (QWidget* field = editTarget(window)) pastePlainText(field);
                },
                rule(writable));
    actions.add(QStringLiteral("delete"), QStringLiteral("Delete"), {},
                [&window] {
                    if (QWidget* field = editTarget(window)) deleteSelection(field);
                },
                rule(writableSelection));

    // The callbacks keep this reference, so the settings must outlive the actions.
    AppSettings& settings = actions.workspace().settings();
    // The toggle writes the opposite of the current setting, and the check mark is read from that
    // same setting, so it also follows a change made elsewhere once the rule is asked again.
    actions.add(QStringLiteral("toggleContinuousSpellChecking"), QStringLiteral("Check Spelling While Typing"), {},
                [&settings] { settings.setSpellCheck(!settings.spellCheck()); },
                {.checked = [&settings](const ActionState&) { return settings.spellCheck(); }});
}

void addFindActions(WindowActions& actions)
{
    const WindowHooks& hooks = actions.hooks();
    // Takes a pointer to a member of whatever type, because the hooks differ in signature:
    // showFind takes a bool, findNext takes nothing. An unset hook or a missing document gives
    // false. The callbacks below call their hook without testing it, so they depend on this rule.
    auto needs = [&hooks](auto WindowHooks::*hook) {
        return ActionRule{[&hooks, hook](const ActionState& state) { return bool(hooks.*hook) && state.document; }};
    };
    actions.add(QStringLiteral("showFind"), QStringLiteral("Find\u2026"), QKeySequence::Find,
                [&hooks] { hooks.showFind(false); }, needs(&WindowHooks::showFind));
    // Shares the showFind hook with Find and differs only in passing true.
    actions.add(QStringLiteral("showReplace"), QStringLiteral("Find and Replace\u2026"), QKeySequence(QStringLiteral("Ctrl+H")),
                [&hooks] { hooks.showFind(true); }, needs(&WindowHooks::showFind));
    actions.add(QStringLiteral("findNext"), QStringLiteral("Find Next"), QKeySequence(QStringLiteral("Ctrl+G")),
                [&hooks] { hooks.findNext(); }, needs(&WindowHooks::findNext));
    actions.add(QStringLiteral("findPrevious"), QStringLiteral("Find Previous"), QKeySequence(QStringLiteral("Ctrl+Shift+G")),
                [&hooks] { hooks.findPrevious(); }, needs(&WindowHooks::findPrevious));
}

}  // namespace

void addEditingActions(WindowActions& actions)
{
    addStandardEdits(actions);
    addFindActions(actions);
    addFormatActions(actions);
    addTableActions(actions);
}

}  // namespace agendo::ui
