/*
 * Shows the table bar over the view, opens the size picker and takes a table through the editor
 * dialog and back into the text. Focus changes, resizes, scrolling and the bar's own commands all
 * end in updateToolbar(), which works out afresh whether and where the bar shows. Text is read and
 * changed through the hooks alone. The dialog works on a table taken when it opened, so on accept
 * the table is looked for again by its text before it is written over.
 */
#include "editor/table_tools.h"

#include "editor/anchored_panel.h"
#include "editor/markdown_text_view.h"
#include "editor/table_grid_picker.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace agendo::ui {

namespace {

using scrivlet::MarkdownTable;
using scrivlet::TableLocation;

const QString editTableAction = QStringLiteral("Edit Table");

// A child of the tools, so it goes when they go; Qt drops a destroyed event filter from the
// objects it was installed on.
class ToolbarTriggers : public QObject {
public:
    explicit ToolbarTriggers(TableTools& tools) : QObject(&tools), tools_(tools) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        // The tools are the timer's context object, so a queued update is dropped if they are
        // destroyed first.
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The window's focus widget is the new one only once the event is through.
            QTimer::singleShot(0, &tools_, [tools = &tools_] { tools->updateToolbar(); });
            break;
        case QEvent::Resize: tools_.updateToolbar(); break;
        default: break;
        }
        // False lets the event go on to the widget; the filter only listens.
        return false;
    }

private:
    TableTools& tools_;
};

}  // namespace

bool isComposing(const QPlainTextEdit& view)
{
    // Text being composed is not yet in the document: Qt keeps it in the layout of the caret's
    // block, so that is the place to ask.
    const QTextLayout* layout = view.textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

TableTools::TableTools(MarkdownTextView& view, Hooks hooks, QObject* parent)
    : QObject(parent), view_(&view), hooks_(std::move(hooks))
{
    watchToolbarTriggers();
}

void TableTools::watchToolbarTriggers()
{
    // The view is watched for its focus, and the viewport because it can change size without the
    // view, as when a scroll bar appears.
    auto* triggers = new ToolbarTriggers(*this);
    view_->installEventFilter(triggers);
    view_->viewport()->installEventFilter(triggers);
    connect(view_, &MarkdownTextView::scrolled, this, &TableTools::updateToolbar);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TableTools::updateToolbar);
}

void TableTools::updateToolbar()
{
    if (!view_) return;
    // The window's focus widget, unlike hasFocus(), stays the view while another window is active,
    // so the bar does not vanish then.
    const bool wanted = hooks_.toolbarWanted() && !view_->isReadOnly() && view_->window()->focusWidget() == view_ &&
                        !isComposing(*view_);
    // The table is looked up only when the bar is wanted at all, as this runs on every scroll.
    const std::optional<TableLocation> location = wanted ? hooks_.tableAt(std::nullopt) : std::nullopt;
    if (!location) {
        if (toolbar_) toolbar_->hide();
        return;
    }
    if (!toolbar_) {
        // As a child of the viewport the bar takes its geometry in the same coordinates as
        // characterRect gives.
        toolbar_ = new TableToolbar(view_->viewport());
        // The bar belongs to the viewport and may outlive the tools, so its callbacks hold a
        // guarded pointer.
        QPointer<TableTools> self = this;
        toolbar_->onCommand = [self](scrivlet::TableCommand command) {
            if (!self) return;
            self->hooks_.runCommand(command);
            self->updateToolbar();
        };
        toolbar_->onOperation = [self](TableOp op) {
            if (!self) return;
            self->hooks_.runOperation(op);
            self->updateToolbar();
        };
    }
    // Relies on tableAt giving a column that has an entry in the table's alignments.
    toolbar_->setAlignment(location->table.alignments[std::size_t(location->column)]);
    const scrivlet::Range range = location->range;
    const QRect first = hooks_.characterRect(range.location);
    // The range's end is exclusive, hence the step back; the maximum keeps an empty range on its
    // start.
    const QRect last = hooks_.characterRect(std::max(range.end() - 1, range.location));
    toolbar_->setGeometry(tableToolbarGeometry(first, last, view_->viewport()->rect(), toolbar_->sizeHint()));
    toolbar_->show();
    toolbar_->raise();
}

void TableTools::showGrid()
{
    auto* picker = new TableGridPicker(2, 3);
    picker->onPick = [self = QPointer<TableTools>(this)](int rows, int columns) {
        if (AnchoredPanel* panel = AnchoredPanel::current()) panel->close();
        if (!self) return;
        self->view_->setFocus();
        self->hooks_.insertEmptyTable(rows, columns);
    };
    // The table goes at the caret: the picker keeps clear of the caret's whole line, whose rows a
    // soft wrap may put above and below the caret, as far as the view shows it.
    const QTextBlock line = view_->document()->findBlock(int(hooks_.selectionStart()));
    const QRect caret = hooks_.characterRect(hooks_.selectionStart());
    const int top = std::max(hooks_.characterRect(line.position()).top(), 0);
    // The block's length counts its separator, so an empty line has length 1 and ends where it
    // starts. A line from -5 to 60 in a viewport 50 high is cut to 0 to 49, an anchor of height
    // 50.
    const int bottom = std::min(hooks_.characterRect(line.position() + std::max(line.length() - 1, 0)).bottom(),
                                view_->viewport()->height() - 1);
    const QRect anchor(caret.left(), top, caret.width(), bottom - top + 1);
    // A line wholly out of view leaves no height, so the anchor is invalid and the bare caret
    // serves instead.
    AnchoredPanel::show(picker, anchor.isValid() ? anchor : caret, view_->viewport());
}

void TableTools::openEditor(const TableLocation& location)
{
    auto* dialog = new TableEditorDialog(location.table, view_->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const scrivlet::Range range = location.range;
    // Keeps the exact source text, as that is what tells later whether the table is still the same
    // one.
    const EditedTable opened{location.headerLine, range.location, hooks_.text().mid(range.location, range.length)};
    // Deletion on close is deferred to the event loop, so the dialog can still be asked for its
    // table here.
    connect(dialog, &QDialog::accepted, this, [this, dialog, opened] { saveEditedTable(opened, dialog->table()); });
    editor_ = dialog;
    dialog->open();
}

std::optional<TableLocation> TableTools::findEditedTable(const EditedTable& opened) const
{
    const QString current = hooks_.text();
    const auto tableAt = [&](qsizetype start) -> std::optional<TableLocation> {
        std::optional<TableLocation> location = hooks_.tableAt(start);
        // The table must start exactly here and match in full: if a row was added below, the old
        // text is still found, but the located range is longer and is refused.
        if (!location || location->range.location != start ||
            QStringView(current).sliced(start, location->range.length) != opened.original)
            return std::nullopt;
        return location;
    };
    // The line is tried first, since an edit within a line above moves the position but not the
    // line number.
    if (const std::optional<qsizetype> start = hooks_.lineStart(opened.headerLine))
        if (std::optional<TableLocation> location = tableAt(*start)) return location;
    // Lines came or went above it: the same table at the line start nearest to where it was.
    std::optional<TableLocation> nearest;
    for (qsizetype at = current.indexOf(opened.original); at >= 0; at = current.indexOf(opened.original, at + 1)) {
        if (at > 0 && current[at - 1] != u'\n') continue;
        std::optional<TableLocation> location = tableAt(at);
        // With the table opened at 100 and copies at 40 and 130, the distances 60 and 30 pick the
        // second. On a tie the earlier one stays.
        if (location && (!nearest || std::abs(at - opened.location) < std::abs(nearest->range.location - opened.location)))
            nearest = location;
    }
    return nearest;
}

void TableTools::saveEditedTable(const EditedTable& opened, MarkdownTable edited)
{
    const std::optional<TableLocation> target = findEditedTable(opened);
    if (!target) {
        hooks_.refuse(QStringLiteral("The table changed while the table editor was open; the edited table was not "
                                     "saved."));
        return;
    }
    // Indent and widths are taken from the table now in the text, overriding what the dialog hands
    // back.
    edited.indent = target->table.indent;
    edited.layoutWidth = target->table.layoutWidth;
    edited.minimumWidths = target->table.minimumWidths;
    hooks_.replaceTable(*target, edited, editTableAction);
}

}  // namespace agendo::ui
