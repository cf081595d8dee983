// The table toolbar over the editor, the size picker of Insert Table and the table editor dialog:
// when they show, where, and how what they report reaches the text.
#include "editor/anchored_panel.h"
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "editor/table_grid_picker.h"
#include "model/app_settings.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace agendo::ui {

namespace {

using scrivlet::MarkdownTable;
using scrivlet::TableLocation;

const QString editTableAction = QStringLiteral("Edit Table");

// Watches the text view and its viewport for events that can show, hide or move the table toolbar.
// The editor is its QObject parent and deletes it.
class ToolbarTriggers : public QObject {
public:
    explicit ToolbarTriggers(EditorController& editor) : QObject(&editor), editor_(editor) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The window's focus widget is the new one only once the event is through.
            QTimer::singleShot(0, &editor_, [editor = &editor_] { editor->updateTableToolbar(); });
            break;
        case QEvent::Resize: editor_.updateTableToolbar(); break;
        default: break;
        }
        // False passes the event on, so the view still handles its focus changes and resizes
        // itself.
        return false;
    }

private:
    EditorController& editor_;
};

}  // namespace

void EditorController::watchTableToolbarTriggers()
{
    // One filter serves both objects. The scroll bars are connected as well because the toolbar is
    // placed by character rectangles, which move when the text scrolls.
    auto* triggers = new ToolbarTriggers(*this);
    textView_->installEventFilter(triggers);
    textView_->viewport()->installEventFilter(triggers);
    connect(textView_->verticalScrollBar(), &QScrollBar::valueChanged, this, &EditorController::updateTableToolbar);
    connect(textView_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &EditorController::updateTableToolbar);
}

// Text an input method has not committed yet is kept in the block layout's preedit area, not in
// the document, so the layout of the caret's block is asked.
bool EditorController::hasMarkedText() const
{
    const QTextLayout* layout = textView_->textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void EditorController::updateTableToolbar()
{
    if (!textView_) return;
    // Without settings the toolbar counts as switched on. The window's focusWidget() is compared,
    // not hasFocus(), so the toolbar stays while another window is active.
    const bool wanted = (!settings_ || settings_->showTableToolbar()) && !textView_->isReadOnly() &&
                        textView_->window()->focusWidget() == textView_ && !hasMarkedText();
    // The table is searched for only when the toolbar is wanted. Not wanted and no table found
    // both end in the same hide below.
    const std::optional<TableLocation> location = wanted ? tableLocation() : std::nullopt;
    if (!location) {
        if (tableToolbar_) tableToolbar_->hide();
        return;
    }
    if (!tableToolbar_) {
        tableToolbar_ = new TableToolbar(textView_->viewport());
        // The callbacks hold a guarded pointer, so a command that arrives after the editor is gone
        // does nothing. Each refreshes the toolbar afterwards, since the command may have moved
        // the caret or changed the table.
        QPointer<EditorController> self = this;
        tableToolbar_->onCommand = [self](scrivlet::TableCommand command) {
            if (!self) return;
            self->performTableCommand(command);
            self->updateTableToolbar();
        };
        tableToolbar_->onOperation = [self](TableOp op) {
            if (!self) return;
            self->performTableOp(op);
            self->updateTableToolbar();
        };
    }
    tableToolbar_->setAlignment(location->table.alignments[std::size_t(location->column)]);
    const scrivlet::Range range = location->range;
    const QRect first = rectForCharacterAt(range.location);
    // The range's end is exclusive: a table at 10 with length 30 is measured at characters 10 and
    // 39. The max keeps an empty range on its own start.
    const QRect last = rectForCharacterAt(std::max(range.end() - 1, range.location));
    tableToolbar_->setGeometry(
        tableToolbarGeometry(first, last, textView_->viewport()->rect(), tableToolbar_->sizeHint()));
    tableToolbar_->show();
    tableToolbar_->raise();
}

void EditorController::showTableGrid()
{
    auto* picker = new TableGridPicker(2, 3);
    picker->onPick = [self = QPointer<EditorController>(this)](int rows, int columns) {
        // The panel is closed before the text view takes the focus, and the table goes in last.
        if (AnchoredPanel* panel = AnchoredPanel::current()) panel->close();
        if (!self) return;
        self->textView_->setFocus();
        self->insertEmptyTable(rows, columns);
    };
    AnchoredPanel::show(picker, rectForCharacterAt(selectionRange().location), textView_->viewport());
}

void EditorController::openTableEditor(const TableLocation& location)
{
    auto* dialog = new TableEditorDialog(location.table, textView_->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const scrivlet::Range range = location.range;
    // The exact source is kept along with the position, so that findEditedTable can recognise the
    // table again if the text changes while the dialog is open.
    const EditedTable opened{textRevision_, location.headerLine, range.location, text().mid(range.location, range.length)};
    connect(dialog, &QDialog::accepted, this, [this, dialog, opened] { saveEditedTable(opened, dialog->table()); });
    tableEditor_ = dialog;
    // open() returns at once. Saving happens later in the accepted handler, and WA_DeleteOnClose
    // disposes of the dialog.
    dialog->open();
}

// Tries the line the header was on first, then every occurrence of the original source. A
// candidate counts only if a table starts exactly there and its source is unchanged to the
// character, so a table that was altered meanwhile is not overwritten.
std::optional<TableLocation> EditorController::findEditedTable(const EditedTable& opened) const
{
    const QString current = text();
    const auto tableAt = [&](qsizetype start) -> std::optional<TableLocation> {
        std::optional<TableLocation> location = tableLocation(start);
        if (!location || location->range.location != start ||
            QStringView(current).sliced(start, location->range.length) != opened.original)
            return std::nullopt;
        return location;
    };
    if (opened.headerLine < qsizetype(scan_.lineStarts.size()))
        if (std::optional<TableLocation> location = tableAt(scan_.lineStarts[std::size_t(opened.headerLine)]))
            return location;
    // Lines came or went above it: the same table at the line start nearest to where it was.
    std::optional<TableLocation> nearest;
    for (qsizetype at = current.indexOf(opened.original); at >= 0; at = current.indexOf(opened.original, at + 1)) {
        // The source may also occur in the middle of a line, where no table starts.
        if (at > 0 && current[at - 1] != u'\n') continue;
        std::optional<TableLocation> location = tableAt(at);
        // The strict comparison keeps the earlier of two equally near copies: for a table opened
        // at 100, copies at 80 and 120 give 80.
        if (location && (!nearest || std::abs(at - opened.location) < std::abs(nearest->range.location - opened.location)))
            nearest = location;
    }
    return nearest;
}

void EditorController::saveEditedTable(const EditedTable& opened, MarkdownTable edited)
{
    const std::optional<TableLocation> target = findEditedTable(opened);
    if (!target) {
        beep();
        status_->show(QStringLiteral("The table changed while the table editor was open; the edited table was not "
                                     "saved."),
                      10);
        return;
    }
    // These three describe the table's present surroundings, not its content. They are taken from
    // the table just found because the dialog's values date from when it was opened.
    edited.indent = target->table.indent;
    edited.layoutWidth = target->table.layoutWidth;
    edited.minimumWidths = target->table.minimumWidths;
    replaceTable(*target, edited, 0, 0, editTableAction);
}

}  // namespace agendo::ui
