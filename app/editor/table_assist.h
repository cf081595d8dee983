// Pipe-table assistance in the editor: finding the table under the caret, the table operations,
// Return and Tab in tables, the "@t:" shortcut, converting delimited text, and re-aligning a table
// once the caret has left it. It works over the controller's public edit API and owns the table
// toolbar, size picker and editor dialog (TableTools). The controller tells it when the caret
// moved and when a change of the text has settled.
#pragma once

#include "editor/table_op.h"
#include "editor/table_tools.h"

#include <scrivlet/block_scanner.h>
#include <scrivlet/markdown_table.h>
#include <scrivlet/table_editor.h>
#include <scrivlet/text_edit.h>

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace agendo::ui {

class EditorController;
class MarkdownTextView;

class TableAssist : public QObject {
    Q_OBJECT
public:
    explicit TableAssist(EditorController& editor);
    ~TableAssist() override;

    // The table around `index` (the selection's start when none), outside code and the front
    // matter, carrying the layout width and, for the table the shortcut just made, its widths.
    std::optional<scrivlet::TableLocation> tableLocation(std::optional<qsizetype> index = std::nullopt) const;
    // Character columns a table may take before it is written without padding; none while lines
    // do not wrap.
    std::optional<qsizetype> tableLayoutWidth() const;
    // The editor's width in character columns, at least 20.
    qsizetype editorColumns() const;
    // Runs the operation on the table under the caret; nothing without one. Only the CSV copy
    // works in a read-only view.
    void performTableOp(TableOp op);
    // Return in a table: on the last row a new row, on an empty last row out of the table, else
    // down one row. True when the caret was in a table.
    bool tableEnter();
    // Tab and Shift-Tab in a table.
    bool moveTableCell(bool forward);
    // A line "@t:ROWS,COLUMNS" ending at the caret becomes an empty table, as an undo step of its
    // own whose undo puts the caret back at the line's end.
    bool expandTableShortcut();
    // The selected comma- or tab-separated lines become a table, which stays selected.
    void convertSelectionToTable();
    // An empty table of `rows` body rows as a block of its own at the selection, its first header
    // cell selected.
    void insertEmptyTable(qsizetype rows, qsizetype columns);
    // An edit that changes nothing only moves the selection, without an undo step.
    void applyTableEdit(const scrivlet::TextEdit& edit, const QString& actionName);
    // Re-aligns the table whose header is the first of `lines`, keeping the caret out of it.
    void formatTable(scrivlet::LineSpan lines);
    // On every caret move: forgets the shortcut's widths once a caret move that is no edit left
    // that table, and with auto-format on formats the table the caret has just left.
    void checkLeftTable(bool afterEdit = false);
    // The "Table" submenu, seven groups of operations; each first puts the caret at `at` unless
    // the selection holds it.
    QMenu* tableMenu(QWidget* parent, qsizetype at);

    // The toolbar over the table at the caret, the size picker and the editor dialog.
    void updateToolbar();
    TableToolbar* toolbar() const { return tools_->toolbar(); }
    void showGrid() { tools_->showGrid(); }
    TableEditorDialog* editor() const { return tools_->editor(); }

    // What the controller reports. A caret move made while typing changes the text waits for the
    // change to settle.
    void caretMoved(bool duringEdit);
    // After a change of the text, before it is announced; `undoSteps` is the undo depth now.
    void textChanging(int undoSteps);
    void textChangeSettled();
    // The whole text was replaced: the lines the table state names are gone.
    void textReplaced();

private:
    // The table whose lines hold the caret's line, located at that line's start.
    std::optional<scrivlet::TableLocation> tableAtCaretLine() const;
    void replaceTable(const scrivlet::TableLocation& location, const scrivlet::MarkdownTable& table,
                      qsizetype caretRow, qsizetype caretColumn, const QString& actionName);
    void performTableCommand(scrivlet::TableCommand command);
    std::unique_ptr<TableTools> makeTableTools();
    bool autoFormats() const;
    MarkdownTextView& view() const;

    EditorController& editor_;
    std::unique_ptr<TableTools> tools_;
    // The widths of the table the shortcut made last, until the caret leaves it.
    struct TableMinimums {
        qsizetype headerLine = 0;
        std::vector<qsizetype> widths;
    };
    std::optional<TableMinimums> tableMinimums_;
    // The lines of the table that held the caret at the last caret move.
    std::optional<scrivlet::LineSpan> lastTableRange_;
    // The caret moved while typing changed the text: the table check waits for the pass after it.
    bool caretMovedInEdit_ = false;
    // Until the event loop turns after an undo: the caret the undo places formats no table.
    bool formatHeld_ = false;
    int undoStepsAtChange_ = 0;
};

}  // namespace agendo::ui
