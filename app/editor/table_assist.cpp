/*
 * Edits pipe tables by rewriting them whole. An operation looks the table up afresh through
 * tableLocation, has the table library build the new text, and hands the controller one named edit
 * with the selection to set. What is kept between calls is not a table but line numbers, for the
 * shortcut's widths and for the table the caret was last in, plus a few flags. During a text
 * change, textChanging and the caret moves must be reported before textChangeSettled, which then
 * runs the postponed check that re-aligns a table the caret has left.
 */
#include "editor/table_assist.h"

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"

#include <scrivlet/markdown_editing.h>
#include <scrivlet/table_shortcut.h>

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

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

// A cell holding a space counts as filled, while a row without any cells counts as empty.
bool isEmptyRow(const scrivlet::TableRow& row)
{
    return std::all_of(row.begin(), row.end(), [](const QString& cell) { return cell.isEmpty(); });
}

// The table in place of `selection`, less the line breaks at its ends, with a
// blank line between it and any text before or after: glued to a list item or
// paragraph, its rows would read as that block's text.
TextEdit apartFromItsNeighbours(QStringView text, Range selection, const QString& table)
{
    // The length test comes first, so a selection of line breaks alone shrinks to nothing instead
    // of reading past the end of the text.
    Range range = selection;
    while (range.length > 0 && text[range.location] == u'\n') ++range.location, --range.length;
    while (range.length > 0 && text[range.end() - 1] == u'\n') --range.length;
    const QStringView head = text.first(range.location);
    const QStringView tail = text.sliced(range.end());
    // Text before the table ending in "intro" gets two line breaks, "intro\n" one and "intro\n\n"
    // none. A lone line break at the top of the document already is a blank line. The text after
    // the table follows the same rule mirrored.
    const QStringView before = head.isEmpty() || head == u"\n" || head.endsWith(u"\n\n") ? QStringView()
                               : head.endsWith(u'\n')                                 ? QStringView(u"\n")
                                                                                       : QStringView(u"\n\n");
    const QStringView after = tail.isEmpty() || tail == u"\n" || tail.startsWith(u"\n\n") ? QStringView()
                              : tail.startsWith(u'\n')                                 ? QStringView(u"\n")
                                                                                        : QStringView(u"\n\n");
    // Counted in the text as it will be after the edit: with "intro\n" before it the range starts
    // at 6, one line break is added, and the table is selected from 7.
    const Range selected{range.location + before.size(), table.size()};
    return {range, before.toString() + table + after.toString(), selected};
}

}  // namespace

// tools_ is built from a member function that uses editor_, so editor_ has to stay declared before
// it. The members declared after tools_ are not initialised yet at that point, so a hook such as
// tableAt must not be called until construction is over.
TableAssist::TableAssist(EditorController& editor) : QObject(nullptr), editor_(editor), tools_(makeTableTools()) {}

TableAssist::~TableAssist() = default;

MarkdownTextView& TableAssist::view() const
{
    return editor_.textView();
}

// Without settings auto-format counts as on.
bool TableAssist::autoFormats() const
{
    return editor_.settings() ? editor_.settings()->autoFormatTables() : true;
}

// However many moves one edit causes, they collapse into a single flag and so into one check and
// one toolbar update in textChangeSettled.
void TableAssist::caretMoved(bool duringEdit)
{
    if (duringEdit) {
        caretMovedInEdit_ = true;
        return;
    }
    checkLeftTable();
    updateToolbar();
}

void TableAssist::textChanging(int undoSteps)
{
    // A shrinking undo depth marks an undo: 5 to 4 is one, while 4 to 5, or typing merged into the
    // same step, is not. Re-aligning a table in answer to the undo would be a new edit and would
    // discard the redo steps, so formatting is held until the zero timer fires on a later turn of
    // the event loop.
    if (undoSteps < std::exchange(undoStepsAtChange_, undoSteps)) {
        formatHeld_ = true;
        QTimer::singleShot(0, this, [this] { formatHeld_ = false; });
    }
}

void TableAssist::textChangeSettled()
{
    // The flag is cleared before the check runs, so that a caret move caused by the check's own
    // formatting can set it again without being lost.
    if (std::exchange(caretMovedInEdit_, false)) checkLeftTable(true);
    updateToolbar();
}

void TableAssist::textReplaced()
{
    // With the depth back at 0, a fresh document starting at a lower depth than the old one is not
    // taken for an undo.
    tableMinimums_.reset();
    lastTableRange_.reset();
    caretMovedInEdit_ = false;
    undoStepsAtChange_ = 0;
}

void TableAssist::insertEmptyTable(qsizetype rows, qsizetype columns)
{
    const MarkdownTable table = MarkdownTable::empty(rows, columns);
    // The cell range is relative to the table's own text, not to the document.
    editor_.apply(scrivlet::MarkdownEditing::insertBlock(editor_.text(), editor_.selectionRange(), table.formatted(),
                                                         TableEditor::cellRange(table, 0, 0)),
                  insertTableAction);
}

std::optional<TableLocation> TableAssist::tableLocation(std::optional<qsizetype> index) const
{
    const qsizetype at = index.value_or(editor_.selectionRange().location);
    const qsizetype length = editor_.textLength();
    // The scan can still describe an earlier, longer text. If its last line starts at 120 and the
    // text is now 90 long, its line starts cannot be used, so no table is reported. The empty test
    // must stay first, as back() needs an element.
    if (editor_.scan().lineStarts.empty() || length < editor_.scan().lineStarts.back() || at < 0 || at > length) return std::nullopt;
    const qsizetype line = editor_.scan().line(at);
    // The cheap test of a single line comes before the neighbours are gathered, which matters
    // because this runs on caret moves.
    if (!MarkdownTable::looksLikeRow(editor_.lineText(line)) || editor_.scan().isInCodeOrFrontMatter(line)) return std::nullopt;
    const EditorController::LinesAround around = editor_.linesAround(line, tableSearchRadius);
    const QList<QStringView> lines(around.lines.begin(), around.lines.end());
    std::optional<TableLocation> found =
        TableEditor::locate(lines, line - around.offset, at - editor_.scan().lineStarts[line]);
    if (!found) return std::nullopt;
    // Shifting turns the result back into document lines and positions. It has to happen before
    // the comparison below, since the remembered header line is a document line.
    TableLocation location =
        found->shifted(around.offset, editor_.scan().lineStarts[around.offset]).withLayoutWidth(tableLayoutWidth());
    if (tableMinimums_ && tableMinimums_->headerLine == location.headerLine)
        location = location.withMinimumWidths(tableMinimums_->widths);
    return location;
}

std::optional<qsizetype> TableAssist::tableLayoutWidth() const
{
    if (view().lineWrapMode() == QPlainTextEdit::NoWrap) return std::nullopt;
    const qreal em = QFontMetricsF(editor_.highlighter().baseFont()).horizontalAdvance(u'M');
    const qreal width = view().viewport()->width() - 2 * view().document()->documentMargin();
    if (em <= 0 || width <= 0 || width >= 100'000) return std::nullopt;
    // An 812 pixel viewport with margins of 4 leaves 804. At 10 pixels per M that is 80 columns,
    // less one gives 79. A very narrow view still reports 20.
    return std::max<qsizetype>(qsizetype(width / em) - 1, 20);
}

qsizetype TableAssist::editorColumns() const
{
    const qreal em = QFontMetricsF(editor_.highlighter().baseFont()).horizontalAdvance(u'M');
    // Guards the division below against a font without a usable width.
    if (em <= 0) return 80;
    qreal width = view().viewport()->width() - 2 * view().document()->documentMargin();
    // A new table lengthens the text, and the scroll bar that brings takes its width from the
    // lines: sized to the width without it, every row of the table wrapped by one character.
    const QScrollBar* scrollBar = view().verticalScrollBar();
    // The bar's width is taken off just when it can still appear. A bar already showing has
    // narrowed the viewport, and under the other policies its state does not change with the text.
    if (view().verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !scrollBar->isVisibleTo(&view()))
        width -= scrollBar->sizeHint().width();
    return std::max<qsizetype>(qsizetype(width / em), 20);
}

void TableAssist::applyTableEdit(const TextEdit& edit, const QString& actionName)
{
    const qsizetype length = editor_.textLength();
    // Moving between cells of an already aligned table produces the text that is there. The bounds
    // and the length are compared before the text is cut out, and since nothing is replaced, the
    // edit's selection is valid in the present document.
    if (edit.range.location >= 0 && edit.range.end() <= length && edit.range.length == edit.replacement.size() &&
        editor_.text().mid(edit.range.location, edit.range.length) == edit.replacement) {
        QTextCursor cursor(view().document());
        cursor.setPosition(int(std::min(edit.selection.location, length)));
        cursor.setPosition(int(std::min(edit.selection.end(), length)), QTextCursor::KeepAnchor);
        view().setTextCursor(cursor);
        view().ensureCursorVisible();
        return;
    }
    editor_.apply(edit, actionName);
}

void TableAssist::replaceTable(const TableLocation& location, const MarkdownTable& table, qsizetype caretRow,
                                    qsizetype caretColumn, const QString& actionName)
{
    // Row 0 is the header and body rows count from 1. The caret goes to the start of the cell with
    // nothing selected: a table at 50 whose cell starts at 12 puts it at 62.
    const Range cell = TableEditor::cellRange(table, caretRow, caretColumn);
    applyTableEdit({location.range, table.formatted(), {location.range.location + cell.location, 0}}, actionName);
}

void TableAssist::performTableCommand(TableCommand command)
{
    // Checked here as well as in performTableOp, because the runCommand hook comes straight to
    // this method.
    if (view().isReadOnly()) return;
    const std::optional<TableLocation> location = tableLocation();
    if (!location) return;
    if (std::optional<TextEdit> edit = TableEditor::apply(command, *location)) applyTableEdit(*edit, command.title());
}

std::unique_ptr<TableTools> TableAssist::makeTableTools()
{
    // The hooks capture this and are held by tools_, which this object owns, so the tools get no
    // Qt parent that could delete them a second time.
    TableTools::Hooks hooks;
    hooks.toolbarWanted = [this] { return !editor_.settings() || editor_.settings()->showTableToolbar(); };
    hooks.tableAt = [this](std::optional<qsizetype> index) { return tableLocation(index); };
    hooks.characterRect = [this](qsizetype index) { return editor_.rectForCharacterAt(index); };
    hooks.selectionStart = [this] { return editor_.selectionRange().location; };
    hooks.runCommand = [this](TableCommand command) { performTableCommand(command); };
    hooks.runOperation = [this](TableOp op) { performTableOp(op); };
    hooks.insertEmptyTable = [this](qsizetype rows, qsizetype columns) { insertEmptyTable(rows, columns); };
    hooks.text = [this] { return editor_.text(); };
    hooks.lineStart = [this](qsizetype line) -> std::optional<qsizetype> {
        // A line number kept while the text changed may no longer exist, so it is checked rather
        // than indexed blindly.
        if (line < 0 || line >= qsizetype(editor_.scan().lineStarts.size())) return std::nullopt;
        return editor_.scan().lineStarts[std::size_t(line)];
    };
    hooks.replaceTable = [this](const TableLocation& location, const MarkdownTable& table, const QString& actionName) {
        replaceTable(location, table, 0, 0, actionName);
    };
    hooks.refuse = [this](const QString& message) {
        editor_.beep();
        editor_.status().show(message, 10);
    };
    return std::make_unique<TableTools>(editor_.textView(), std::move(hooks), nullptr);
}

void TableAssist::updateToolbar()
{
    if (tools_) tools_->updateToolbar();
}

void TableAssist::performTableOp(TableOp op)
{
    const bool readOnly = view().isReadOnly();
    if (readOnly && op != TableOp::copyCSV) return;
    const std::optional<TableLocation> location = tableLocation();
    if (!location) return;
    // Operations with a matching table command go through it and look the table up again; the
    // switch handles those without one.
    if (std::optional<TableCommand> command = TableOps::command(op)) {
        performTableCommand(*command);
        return;
    }
    switch (op) {
    case TableOp::deleteTable:
        editor_.apply({location->range, QString(), {location->range.location, 0}}, TableOps::title(op));
        return;
    case TableOp::sortAsc:
    case TableOp::sortDesc: {
        MarkdownTable sorted = location->table;
        sorted.sort(location->column, op == TableOp::sortAsc);
        // Sorting moves the body rows, so the caret goes to the header cell of the sorted column,
        // which stays in place.
        replaceTable(*location, sorted, 0, location->column, TableOps::title(op));
        return;
    }
    case TableOp::copyCSV:
        QGuiApplication::clipboard()->setText(location->table.csv(u','));
        return;
    case TableOp::edit:
        tools_->openEditor(*location);
        return;
    default:
        return;
    }
}

bool TableAssist::tableEnter()
{
    const std::optional<TableLocation> location = tableLocation();
    if (!location) return false;
    // On the delimiter line the caret counts as being in the header, so Return leads to the first
    // body row.
    const qsizetype row = location->onDelimiter ? 0 : location->row;
    MarkdownTable table = location->table;
    const qsizetype lastRow = qsizetype(table.rows.size());
    // With three body rows, Return in an empty row 3 deletes body index 2 and puts the caret on
    // the line below the table. In a filled row 3 a fourth row is added, and in row 1 the caret
    // goes to row 2. Testing row > 0 first keeps back() off a table without body rows.
    if (row > 0 && row == lastRow && isEmptyRow(table.rows.back())) {
        table.deleteRow(row - 1);
        const QString replacement = table.formatted() + u'\n';
        editor_.apply({location->range, replacement, {location->range.location + replacement.size(), 0}}, typingAction);
        return true;
    }
    if (row == lastRow) table.insertRow(lastRow);
    replaceTable(*location, table, row + 1, location->column, TableCommand(TableCommand::Kind::InsertRowBelow).title());
    return true;
}

bool TableAssist::moveTableCell(bool forward)
{
    if (view().isReadOnly()) return false;
    const std::optional<TableLocation> location = tableLocation();
    if (!location) return false;
    const TableCommand command(forward ? TableCommand::Kind::NextCell : TableCommand::Kind::PreviousCell);
    std::optional<TextEdit> edit = TableEditor::apply(command, *location);
    if (!edit) return false;
    applyTableEdit(*edit, command.title());
    return true;
}

bool TableAssist::expandTableShortcut()
{
    const Range selection = editor_.selectionRange();
    if (view().isReadOnly() || selection.length > 0 || isComposing(view())) return false;
    if (editor_.scan().lineStarts.empty() || editor_.textLength() < editor_.scan().lineStarts.back()) return false;
    const qsizetype line = editor_.scan().line(selection.location);
    if (editor_.scan().isInCodeOrFrontMatter(line)) return false;
    const QString shortcutLine = editor_.lineText(line);
    const qsizetype lineStart = editor_.scan().lineStarts[line];
    // The shortcut must end at the caret: "@t:3,4" on a line starting at 100 needs the caret at
    // 106.
    if (lineStart + shortcutLine.size() != selection.location) return false;
    const std::optional<scrivlet::TableShortcut::Spec> spec = scrivlet::TableShortcut::parse(shortcutLine);
    if (!spec) return false;
    if (line > 0 && MarkdownTable::looksLikeRow(editor_.lineText(line - 1))) return false;

    const MarkdownTable table = scrivlet::TableShortcut::table(*spec, editorColumns());
    const TextEdit edit =
        scrivlet::MarkdownEditing::insertBlock(editor_.text(), {lineStart, shortcutLine.size()}, table.formatted(),
                                               TableEditor::cellRange(table, 0, 0));
    const qsizetype tableStart = edit.replacement.indexOf(table.formatted());
    const qsizetype headerLine = line + QStringView(edit.replacement).first(std::max<qsizetype>(tableStart, 0)).count(u'\n');
    // Undoing the step takes back the insertion alone and leaves the caret at the line's end.
    editor_.startOwnUndoStep();
    editor_.setCaretOnUndo(selection.location);
    // Set before the edit is applied, so that a lookup made while it is being applied already
    // finds the widths.
    tableMinimums_ = TableMinimums{headerLine, table.minimumWidths.value_or(std::vector<qsizetype>{})};
    editor_.apply(edit, insertTableAction);
    return true;
}

void TableAssist::convertSelectionToTable()
{
    const Range selection = editor_.selectionRange();
    if (view().isReadOnly() || selection.isEmpty()) return;
    std::optional<MarkdownTable> table = TableEditor::convert(editor_.text().mid(selection.location, selection.length));
    if (!table) return;
    // Must precede formatted(), whose padding depends on the layout width.
    table->layoutWidth = tableLayoutWidth();
    editor_.apply(apartFromItsNeighbours(editor_.text(), selection, table->formatted()),
                  QStringLiteral("Convert to Table"));
}

std::optional<TableLocation> TableAssist::tableAtCaretLine() const
{
    if (editor_.scan().lineStarts.empty()) return std::nullopt;
    // Starting from the line's first position makes the answer the same wherever on the line the
    // caret stands.
    return tableLocation(editor_.scan().lineStarts[editor_.scan().line(editor_.selectionRange().location)]);
}

void TableAssist::checkLeftTable(bool afterEdit)
{
    // Stands before the early return so that the widths are dropped with auto-format off too.
    // After an edit they are kept, even if the change leaves the table unrecognisable for a
    // moment.
    if (tableMinimums_ && !afterEdit) {
        const std::optional<TableLocation> location = tableAtCaretLine();
        if (!location || location->headerLine != tableMinimums_->headerLine) tableMinimums_.reset();
    }
    if (!autoFormats() || view().isReadOnly()) {
        // Forgetting the table here means that switching auto-format back on does not re-align one
        // left long before.
        lastTableRange_.reset();
        return;
    }
    const std::optional<TableLocation> location = tableAtCaretLine();
    std::optional<LineSpan> current;
    if (location) current = LineSpan{location->headerLine, location->lastLine};
    // The new range is stored before any formatting, so a check triggered by that edit does not
    // see the same departure again. It is stored while formatting is held too, so a table skipped
    // after an undo is not caught up with later.
    const std::optional<LineSpan> previous = std::exchange(lastTableRange_, current);
    if (previous && (!current || current->first != previous->first) && !formatHeld_) formatTable(*previous);
}

void TableAssist::formatTable(LineSpan lines)
{
    // The lines were noted at an earlier caret move and may be gone by now. The table is therefore
    // located anew from its first line, and its present extent is what gets rewritten.
    if (lines.first < 0 || lines.last >= qsizetype(editor_.scan().lineStarts.size())) return;
    const std::optional<TableLocation> location = tableLocation(editor_.scan().lineStarts[lines.first]);
    if (!location) return;
    const Range range = location->range;
    const QString formatted = location->table.formatted();
    if (editor_.text().mid(range.location, range.length) == formatted) return;
    Range selection = editor_.selectionRange();
    // If a table at 100-150 grows to 60 characters, a caret at 170 moves to 180 and stays on the
    // same text. A caret inside goes to the table's start, as its old offset has no meaning in the
    // new padding, and one before the table stays put.
    if (selection.location >= range.end())
        selection.location += formatted.size() - range.length;
    else if (selection.location > range.location)
        selection = {range.location, 0};
    editor_.apply({range, formatted, selection}, TableCommand(TableCommand::Kind::Format).title());
}

QMenu* TableAssist::tableMenu(QWidget* parent, qsizetype at)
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
        // An action that carries no operation, such as one added to the menu elsewhere, is
        // ignored.
        std::optional<TableOp> op = TableOps::fromRawValue(action->data().toString());
        if (!op) return;
        const Range selection = editor_.selectionRange();
        // Both ends of the selection count as inside, so a click at 20 keeps a selection of 10 to
        // 20. Otherwise the caret has to move first, because performTableOp finds its table from
        // the selection's start. The position is clamped as the text may have become shorter since
        // the menu was built.
        if (at < selection.location || at > selection.end()) {
            QTextCursor cursor(view().document());
            cursor.setPosition(int(std::clamp<qsizetype>(at, 0, editor_.textLength())));
            view().setTextCursor(cursor);
        }
        performTableOp(*op);
    });
    return menu;
}

}  // namespace agendo::ui
