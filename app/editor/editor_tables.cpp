// Pipe tables in the editor: finding the table under the caret, the table operations, Return and
// Tab in tables, the "@t:" shortcut, converting delimited text, and re-aligning a table once the
// caret has left it. The toolkit parses, formats and edits; this file decides when, on which
// lines and with which widths, and brings the results into the text as undo steps.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"

#include <scrivlet/markdown_editing.h>
#include <scrivlet/markdown_table.h>
#include <scrivlet/table_shortcut.h>

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>

namespace agendo::ui {

namespace {

using scrivlet::LineSpan;
using scrivlet::MarkdownTable;
using scrivlet::Range;
using scrivlet::TableCommand;
using scrivlet::TableLocation;
using scrivlet::TextEdit;
namespace TableEditor = scrivlet::TableEditor;

// Lines searched above and below the caret's line for the rest of its table.
constexpr qsizetype tableSearchRadius = 400;

const QString typingAction = QStringLiteral("Typing");
const QString insertTableAction = QStringLiteral("Insert Table");

// A row without any cells counts as empty too, while a cell holding a single space does not.
bool isEmptyRow(const scrivlet::TableRow& row)
{
    return std::all_of(row.begin(), row.end(), [](const QString& cell) { return cell.isEmpty(); });
}

}  // namespace

// Finds the table at the index, or at the selection's start when none is given. The tests on the
// one line come first, as they spare gathering the lines around it. The toolkit then searches that
// window of lines and answers in positions relative to it, which are shifted back into the
// document.
std::optional<TableLocation> EditorController::tableLocation(std::optional<qsizetype> index) const
{
    const qsizetype at = index.value_or(selectionRange().location);
    const qsizetype length = textLength();
    // A last line start beyond the text's length means the scan belongs to an older, longer text,
    // and its offsets must not be used. An index equal to the length is accepted: that is the
    // caret at the very end.
    if (scan_.lineStarts.empty() || length < scan_.lineStarts.back() || at < 0 || at > length) return std::nullopt;
    const qsizetype line = scan_.line(at);
    if (!MarkdownTable::looksLikeRow(lineText(line)) || scan_.isInCodeOrFrontMatter(line)) return std::nullopt;
    const LinesAround around = linesAround(line, tableSearchRadius);
    const QList<QStringView> lines(around.lines.begin(), around.lines.end());
    std::optional<TableLocation> found =
        TableEditor::locate(lines, line - around.offset, at - scan_.lineStarts[line]);
    if (!found) return std::nullopt;
    TableLocation location =
        found->shifted(around.offset, scan_.lineStarts[around.offset]).withLayoutWidth(tableLayoutWidth());
    // The remembered widths belong to one table, known by its header line. Any other table must
    // not inherit them.
    if (tableMinimums_ && tableMinimums_->headerLine == location.headerLine)
        location = location.withMinimumWidths(tableMinimums_->widths);
    return location;
}

// The width tables are fitted to, counted in letters M of the base font. One column is held back
// and the result is never below 20: 810 pixels at 10 per letter give 80, and 150 pixels give 20.
// Without line wrapping there is no width to fit, so there is no value.
std::optional<qsizetype> EditorController::tableLayoutWidth() const
{
    if (textView_->lineWrapMode() == QPlainTextEdit::NoWrap) return std::nullopt;
    const qreal em = QFontMetricsF(highlighter_->baseFont()).horizontalAdvance(u'M');
    const qreal width = textView_->viewport()->width() - 2 * textView_->document()->documentMargin();
    if (em <= 0 || width <= 0 || width >= 100'000) return std::nullopt;
    return std::max<qsizetype>(qsizetype(width / em) - 1, 20);
}

// The columns a new table may fill. Unlike tableLayoutWidth it gives a number even when lines do
// not wrap, and it sets aside room for a scroll bar instead of one column. With 815 pixels, a
// hidden scroll bar 15 wide and 10 pixels per letter, the result is 80.
qsizetype EditorController::editorColumns() const
{
    const qreal em = QFontMetricsF(highlighter_->baseFont()).horizontalAdvance(u'M');
    if (em <= 0) return 80;
    qreal width = textView_->viewport()->width() - 2 * textView_->document()->documentMargin();
    // A new table lengthens the text, and the scroll bar that brings takes its width from the
    // lines: sized to the width without it, every row of the table wrapped by one character.
    const QScrollBar* scrollBar = textView_->verticalScrollBar();
    if (textView_->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !scrollBar->isVisibleTo(textView_))
        width -= scrollBar->sizeHint().width();
    return std::max<qsizetype>(qsizetype(width / em), 20);
}

// Carries out an edit, or only its selection when the replacement already stands in the text.
// Moving between the cells of an aligned table is such a case, and it must not leave an undo step
// that changes nothing. The lengths are compared first, which spares copying the text when they
// differ.
void EditorController::applyTableEdit(const TextEdit& edit, const QString& actionName)
{
    const qsizetype length = textLength();
    if (edit.range.location >= 0 && edit.range.end() <= length && edit.range.length == edit.replacement.size() &&
        text().mid(edit.range.location, edit.range.length) == edit.replacement) {
        QTextCursor cursor(textView_->document());
        // QTextCursor refuses positions beyond the document's end, so both ends are clamped to it.
        cursor.setPosition(int(std::min(edit.selection.location, length)));
        cursor.setPosition(int(std::min(edit.selection.end(), length)), QTextCursor::KeepAnchor);
        textView_->setTextCursor(cursor);
        textView_->ensureCursorVisible();
        return;
    }
    apply(edit, actionName);
}

// Writes the table over the old range and puts a bare caret into the given cell. The cell's range
// counts from the start of the formatted table, so a cell at 14 in a table at 200 puts the caret
// at 214.
void EditorController::replaceTable(const TableLocation& location, const MarkdownTable& table, qsizetype caretRow,
                                    qsizetype caretColumn, const QString& actionName)
{
    const Range cell = TableEditor::cellRange(table, caretRow, caretColumn);
    applyTableEdit({location.range, table.formatted(), {location.range.location + cell.location, 0}}, actionName);
}

void EditorController::performTableCommand(TableCommand command)
{
    if (textView_->isReadOnly()) return;
    const std::optional<TableLocation> location = tableLocation();
    if (!location) return;
    // A command that yields no edit for this table leaves the text and the caret as they are.
    if (std::optional<TextEdit> edit = TableEditor::apply(command, *location)) applyTableEdit(*edit, command.title());
}

// Gives the table tools their access to the text and the commands through callbacks. These capture
// this controller by plain pointer, so none of them may run after it is destroyed.
std::unique_ptr<TableTools> EditorController::makeTableTools()
{
    TableTools::Hooks hooks;
    hooks.toolbarWanted = [this] { return !settings_ || settings_->showTableToolbar(); };
    hooks.tableAt = [this](std::optional<qsizetype> index) { return tableLocation(index); };
    hooks.characterRect = [this](qsizetype index) { return rectForCharacterAt(index); };
    hooks.selectionStart = [this] { return selectionRange().location; };
    hooks.runCommand = [this](TableCommand command) { performTableCommand(command); };
    hooks.runOperation = [this](TableOp op) { performTableOp(op); };
    hooks.insertEmptyTable = [this](qsizetype rows, qsizetype columns) { insertEmptyTable(rows, columns); };
    hooks.text = [this] { return text(); };
    hooks.lineStart = [this](qsizetype line) -> std::optional<qsizetype> {
        // A line number noted earlier may lie beyond the present scan once lines have been
        // deleted, so it is checked before the lookup.
        if (line < 0 || line >= qsizetype(scan_.lineStarts.size())) return std::nullopt;
        return scan_.lineStarts[std::size_t(line)];
    };
    hooks.replaceTable = [this](const TableLocation& location, const MarkdownTable& table, const QString& actionName) {
        replaceTable(location, table, 0, 0, actionName);
    };
    hooks.refuse = [this](const QString& message) {
        beep();
        status_->show(message, 10);
    };
    return std::make_unique<TableTools>(*textView_, std::move(hooks), nullptr);
}

void EditorController::updateTableToolbar()
{
    if (textView_ && tableTools_) tableTools_->updateToolbar();
}

// Operations that have a matching TableCommand go to performTableCommand, and the switch handles
// the remaining ones. Copying as CSV is the one operation allowed in a read-only view, because it
// leaves the text alone.
void EditorController::performTableOp(TableOp op)
{
    const bool readOnly = textView_->isReadOnly();
    if (readOnly && op != TableOp::copyCSV) return;
    const std::optional<TableLocation> location = tableLocation();
    if (!location) return;
    if (std::optional<TableCommand> command = TableOps::command(op)) {
        performTableCommand(*command);
        return;
    }
    switch (op) {
    case TableOp::deleteTable:
        apply({location->range, QString(), {location->range.location, 0}}, TableOps::title(op));
        return;
    case TableOp::sortAsc:
    case TableOp::sortDesc: {
        MarkdownTable sorted = location->table;
        sorted.sort(location->column, op == TableOp::sortAsc);
        // Sorting may move the row the caret was in, so the caret goes to row 0, the header, in
        // the sorted column.
        replaceTable(*location, sorted, 0, location->column, TableOps::title(op));
        return;
    }
    case TableOp::copyCSV:
        QGuiApplication::clipboard()->setText(location->table.csv(u','));
        return;
    case TableOp::edit:
        tableTools_->openEditor(*location);
        return;
    default:
        return;
    }
}

// Return inside a table moves to the same column one row down, adding a row when the caret is in
// the last one. In an empty last row it removes that row and leaves the table instead. Row 0 is
// the header and row n is rows[n - 1]; the delimiter line counts as the header. False means that
// the caret is in no table.
bool EditorController::tableEnter()
{
    const std::optional<TableLocation> location = tableLocation();
    if (!location) return false;
    const qsizetype row = location->onDelimiter ? 0 : location->row;
    MarkdownTable table = location->table;
    const qsizetype lastRow = qsizetype(table.rows.size());
    // With three body rows and the third empty, row is 3 and index 2 is deleted. The test for row
    // > 0 also keeps back() from being called on a table that has only a header.
    if (row > 0 && row == lastRow && isEmptyRow(table.rows.back())) {
        table.deleteRow(row - 1);
        const QString replacement = table.formatted() + u'\n';
        // The caret lands behind the added line break, on the line after the table.
        apply({location->range, replacement, {location->range.location + replacement.size(), 0}}, typingAction);
        return true;
    }
    // The row must exist before the caret can be put into it. In a table with only a header, both
    // row and lastRow are 0, so a first body row is added and the caret goes to row 1.
    if (row == lastRow) table.insertRow(lastRow);
    replaceTable(*location, table, row + 1, location->column, TableCommand(TableCommand::Kind::InsertRowBelow).title());
    return true;
}

// True only when a move was carried out. In a read-only view, outside a table, or when the toolkit
// offers no edit, the result is false and nothing has changed.
bool EditorController::moveTableCell(bool forward)
{
    if (textView_->isReadOnly()) return false;
    const std::optional<TableLocation> location = tableLocation();
    if (!location) return false;
    const TableCommand command(forward ? TableCommand::Kind::NextCell : TableCommand::Kind::PreviousCell);
    std::optional<TextEdit> edit = TableEditor::apply(command, *location);
    if (!edit) return false;
    applyTableEdit(*edit, command.title());
    return true;
}

// Turns a shortcut line into an empty table with the caret in its first cell. Every condition is
// checked before anything is touched, so a false result leaves the text, the undo state and the
// remembered widths as they were.
bool EditorController::expandTableShortcut()
{
    const Range selection = selectionRange();
    if (textView_->isReadOnly() || selection.length > 0 || isComposing(*textView_)) return false;
    if (scan_.lineStarts.empty() || textLength() < scan_.lineStarts.back()) return false;
    const qsizetype line = scan_.line(selection.location);
    if (scan_.isInCodeOrFrontMatter(line)) return false;
    const QString shortcutLine = lineText(line);
    const qsizetype lineStart = scan_.lineStarts[line];
    // The caret has to stand at the line's end: a line that starts at 40 and has 7 characters
    // needs it at 47.
    if (lineStart + shortcutLine.size() != selection.location) return false;
    const std::optional<scrivlet::TableShortcut::Spec> spec = scrivlet::TableShortcut::parse(shortcutLine);
    if (!spec) return false;
    // Directly below a row, the new table would run into the lines of the one above.
    if (line > 0 && MarkdownTable::looksLikeRow(lineText(line - 1))) return false;

    const MarkdownTable table = scrivlet::TableShortcut::table(*spec, editorColumns());
    const TextEdit edit =
        scrivlet::MarkdownEditing::insertBlock(text(), {lineStart, shortcutLine.size()}, table.formatted(),
                                               TableEditor::cellRange(table, 0, 0));
    const qsizetype tableStart = edit.replacement.indexOf(table.formatted());
    const qsizetype headerLine = line + QStringView(edit.replacement).first(std::max<qsizetype>(tableStart, 0)).count(u'\n');
    // Undoing the step takes back the insertion alone and leaves the caret at the line's end.
    startOwnUndoStep();
    undoCaret_ = selection.location;
    // The header line is worked out in advance so that the widths are in place before apply
    // changes the text.
    tableMinimums_ = TableMinimums{headerLine, table.minimumWidths.value_or(std::vector<qsizetype>{})};
    apply(edit, insertTableAction);
    return true;
}

// Replaces the selected text with a table and leaves the whole table selected. The layout width is
// set before formatting, which has to know it. Text the toolkit cannot convert stays untouched.
void EditorController::convertSelectionToTable()
{
    const Range selection = selectionRange();
    if (textView_->isReadOnly() || selection.isEmpty()) return;
    std::optional<MarkdownTable> table = TableEditor::convert(text().mid(selection.location, selection.length));
    if (!table) return;
    table->layoutWidth = tableLayoutWidth();
    const QString formatted = table->formatted();
    apply({selection, formatted, {selection.location, formatted.size()}}, QStringLiteral("Convert to Table"));
}

// Asks at the start of the caret's line, so the answer depends on the line alone and not on the
// column.
std::optional<TableLocation> EditorController::tableAtCaretLine() const
{
    if (scan_.lineStarts.empty()) return std::nullopt;
    return tableLocation(scan_.lineStarts[scan_.line(selectionRange().location)]);
}

void EditorController::checkLeftTable(bool afterEdit)
{
    // The widths last until the caret moves out of their table. A call that follows an edit leaves
    // them alone.
    if (tableMinimums_ && !afterEdit) {
        const std::optional<TableLocation> location = tableAtCaretLine();
        if (!location || location->headerLine != tableMinimums_->headerLine) tableMinimums_.reset();
    }
    const bool autoFormat = settings_ ? settings_->autoFormatTables() : true;
    if (!autoFormat || textView_->isReadOnly()) {
        // Forgetting the table here means that switching formatting on again does not format one
        // that was left in the meantime.
        lastTableRange_.reset();
        return;
    }
    const std::optional<TableLocation> location = tableAtCaretLine();
    std::optional<LineSpan> current;
    if (location) current = LineSpan{location->headerLine, location->lastLine};
    // The new table is remembered before the old one is formatted, so if that edit leads back
    // here, the old one is not formatted again. A table left while formatHeld_ is set is forgotten
    // in the same way and not formatted later.
    const std::optional<LineSpan> previous = std::exchange(lastTableRange_, current);
    if (previous && (!current || current->first != previous->first) && !formatHeld_) formatTable(*previous);
}

// The remembered lines may be out of date, so they are checked against the scan and the table is
// looked up afresh from its first line.
void EditorController::formatTable(LineSpan lines)
{
    if (lines.first < 0 || lines.last >= qsizetype(scan_.lineStarts.size())) return;
    const std::optional<TableLocation> location = tableLocation(scan_.lineStarts[lines.first]);
    if (!location) return;
    const Range range = location->range;
    const QString formatted = location->table.formatted();
    // A table that is already aligned must not add an undo step.
    if (text().mid(range.location, range.length) == formatted) return;
    // Keeps the selection on its text. If a table from 100 to 150 grows by 8, a selection at 170
    // moves to 178. One that starts inside the table collapses to 100, and one that starts at 100
    // or before stays.
    Range selection = selectionRange();
    if (selection.location >= range.end())
        selection.location += formatted.size() - range.length;
    else if (selection.location > range.location)
        selection = {range.location, 0};
    apply({range, formatted, selection}, TableCommand(TableCommand::Kind::Format).title());
}

// Each action carries its operation's raw value as data, so a single handler serves the whole
// menu.
QMenu* EditorController::tableMenu(QWidget* parent, qsizetype at)
{
    auto* menu = new QMenu(tr("Table"), parent);
    for (const std::vector<TableOp>& group : TableOps::menuGroups()) {
        if (!menu->isEmpty()) menu->addSeparator();
        for (TableOp op : group) {
            QAction* action = menu->addAction(TableOps::title(op));
            action->setData(TableOps::rawValue(op));
        }
    }
    connect(menu, &QMenu::triggered, this, [this, at](QAction* action) {
        std::optional<TableOp> op = TableOps::fromRawValue(action->data().toString());
        if (!op) return;
        const Range selection = selectionRange();
        // Operations act at the selection's start, so the caret is moved to the clicked position
        // first. A click within the selection, ends included, keeps it. The clamp covers text that
        // became shorter while the menu was open.
        if (at < selection.location || at > selection.end()) {
            QTextCursor cursor(textView_->document());
            cursor.setPosition(int(std::clamp<qsizetype>(at, 0, textLength())));
            textView_->setTextCursor(cursor);
        }
        performTableOp(*op);
    });
    return menu;
}

}  // namespace agendo::ui
