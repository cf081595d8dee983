/*
 * Shows a table as a grid of edit fields and applies the changes to the dialog's own table_.
 * Typing and alignment choices write straight into table_, while adding, deleting or moving a row
 * or column changes table_ and then calls rebuild, which replaces the widgets in the grid. Fields
 * hold references to cells and handlers hold indexes, so a change of shape must be followed by
 * rebuild before more input arrives. A drag handle records its index through startDrag, and the
 * drop handler takes that index to move the entry.
 */
#include "editor/table_editor_dialog.h"

#include "icons/symbol_icons.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace agendo::ui {

namespace {

using scrivlet::MarkdownTable;
using scrivlet::TableAlignment;

// Shared by the corner, the "H" mark and the row handles, so that grid column 0 keeps one width.
constexpr int handleWidth = 22;
constexpr int fieldWidth = 120;

// Removes the entry first and inserts it afterwards, so `to` counts positions in the shortened
// list. Moving A in A B C from 0 to 2 leaves B C, and inserting at 2 gives B C A. A `from` outside
// the list or a negative `to` changes nothing.
template <typename T>
void moveEntry(std::vector<T>& list, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= qsizetype(list.size()) || to < 0) return;
    T entry = std::move(list[std::size_t(from)]);
    list.erase(list.begin() + from);
    // The clamp turns a `to` beyond the end into an append: with three entries and `to` 3, two
    // remain and the entry goes in at 2.
    list.insert(list.begin() + std::min(to, qsizetype(list.size())), std::move(entry));
}

// The "≡" handle that starts dragging its row or column.
class DragHandle : public QLabel {
public:
    DragHandle(const QString& payload, std::function<void()> started, QWidget* parent)
        : QLabel(parent), payload_(payload), started_(std::move(started))
    {
        setPixmap(tintedPixmap(symbolIcon(QStringLiteral("line.3.horizontal")), QSize(12, 12), devicePixelRatioF(),
                               palette().color(QPalette::PlaceholderText)));
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    // The press point is kept in the handle's own coordinates, the same ones mouseMoveEvent
    // measures from.
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Without this threshold a slightly shaky click would start a drag. The distance is the
        // sum of both axes, so 4 across and 3 down count as 7.
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        // Must come before exec, which returns only when the drag is over: the drop handler runs
        // inside it and needs the index recorded here.
        started_();
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(payload_);
        // The drag takes ownership of the mime data, so it is not deleted here.
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }

private:
    QString payload_;
    std::function<void()> started_;
    QPoint pressedAt_;
};

// A column's controls or a body row: takes the drop of a dragged handle.
class DropTarget : public QWidget {
public:
    DropTarget(std::function<void()> dropped, QWidget* parent) : QWidget(parent), dropped_(std::move(dropped))
    {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Unless the enter event is accepted, Qt delivers no drop to this widget. Only the
        // presence of text is tested; the payload is not parsed, as the index to move comes from
        // startDrag.
        if (event->mimeData()->hasText()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        event->acceptProposedAction();
        dropped_();
    }

private:
    std::function<void()> dropped_;
};

// The button shows only an icon, so the name, which includes the row or column number, serves both
// as tooltip and for screen readers.
QToolButton* deleteButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(symbolIcon(QStringLiteral("minus.circle")));
    button->setAutoRaise(true);
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

}  // namespace

// Header, alignments and body rows are parallel lists indexed by column, so the same move is
// applied to each of them. A row too short to have a cell at `from` is left as it is by moveEntry.
void moveTableColumn(MarkdownTable& table, qsizetype from, qsizetype to)
{
    if (from == to) return;
    moveEntry(table.header, from, to);
    moveEntry(table.alignments, from, to);
    for (scrivlet::TableRow& row : table.rows) moveEntry(row, from, to);
}

// Indexes count body rows only: 0 is the first row below the header, which is stored apart and
// cannot be moved.
void moveTableRow(MarkdownTable& table, qsizetype from, qsizetype to)
{
    if (from != to) moveEntry(table.rows, from, to);
}

TableEditorDialog::TableEditorDialog(MarkdownTable table, QWidget* parent) : QDialog(parent), table_(std::move(table))
{
    setWindowTitle(QStringLiteral("Edit Table"));
    setWindowModality(Qt::WindowModal);
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    auto* title = new QLabel(QStringLiteral("Edit Table"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setMinimumSize(520, 260);
    scroll->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(4, 4, 4, 4);
    gridLayout_->setSpacing(4);
    gridLayout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(grid_);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    auto* addRowButton = new QPushButton(QStringLiteral("Add Row"), this);
    auto* addColumnButton = new QPushButton(QStringLiteral("Add Column"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    // Push buttons in a dialog are auto-default, so one that has the focus would take Return for
    // itself. Turning this off leaves Return to Save.
    for (QPushButton* button : {addRowButton, addColumnButton, cancel}) button->setAutoDefault(false);
    save->setDefault(true);
    connect(addRowButton, &QPushButton::clicked, this, &TableEditorDialog::addRow);
    connect(addColumnButton, &QPushButton::clicked, this, &TableEditorDialog::addColumn);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(addRowButton);
    buttons->addWidget(addColumnButton);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    // Needs grid_ and gridLayout_ in place, and has to run before the search for the first field.
    rebuild();
    // Typing goes into the first header cell.
    if (auto* first = grid_->findChild<QLineEdit*>()) first->setFocus();
}

namespace {

// The position in this list is also the combo box index and the index into alignmentNames, so both
// lists must keep the same order.
const std::pair<TableAlignment, const char*> alignmentChoices[] = {{TableAlignment::None, ""},
                                                                   {TableAlignment::Left, "text.alignleft"},
                                                                   {TableAlignment::Center, "text.aligncenter"},
                                                                   {TableAlignment::Right, "text.alignright"}};
const char* const alignmentNames[] = {"Default", "Left", "Center", "Right"};

}  // namespace

// Grid row 0 holds the column controls, row 1 the header and body row r sits at r + 2. Grid column
// 0 holds the handles, table column c sits at c + 1, and the delete buttons of the rows come after
// the last column.
void TableEditorDialog::rebuild()
{
    // Later: the button whose click asked for the rebuild is among them.
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden at once to keep it
            // from showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt gives up ownership of the layout item but does not touch its widget, so the two
        // are disposed of separately.
        delete item;
    }
    const qsizetype columns = table_.columnCount();
    auto* corner = new QWidget(grid_);
    corner->setFixedSize(handleWidth, 1);
    gridLayout_->addWidget(corner, 0, 0);
    for (qsizetype column = 0; column < columns; ++column)
        gridLayout_->addWidget(columnControls(column), 0, int(column) + 1);

    auto* headerMark = new QLabel(QStringLiteral("H"), grid_);
    headerMark->setForegroundRole(QPalette::PlaceholderText);
    headerMark->setFixedWidth(handleWidth);
    gridLayout_->addWidget(headerMark, 1, 0);
    for (qsizetype column = 0; column < columns; ++column) {
        QLineEdit* field = addField(table_.header[std::size_t(column)], 1, int(column) + 1,
                                    QStringLiteral("Header %1").arg(column + 1));
        field->setPlaceholderText(QStringLiteral("Header"));
        QFont semibold = field->font();
        semibold.setWeight(QFont::DemiBold);
        field->setFont(semibold);
    }
    for (qsizetype row = 0; row < qsizetype(table_.rows.size()); ++row) addBodyRow(row);
}

// The handlers capture the column index by value. It stays right only until columns move, which is
// why rebuild creates these controls anew.
QWidget* TableEditorDialog::columnControls(qsizetype column)
{
    const int number = int(column) + 1;
    auto* controls = new DropTarget([this, column] { dropOnColumn(column); }, grid_);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(new DragHandle(QStringLiteral("col%1").arg(column), [this, column] { startDrag(true, column); },
                                  controls));
    auto* alignment = new QComboBox(controls);
    alignment->setFixedWidth(60);
    alignment->setAccessibleName(QStringLiteral("Alignment of column %1").arg(number));
    for (std::size_t i = 0; i < std::size(alignmentChoices); ++i) {
        const auto& [value, symbol] = alignmentChoices[i];
        if (*symbol) alignment->addItem(symbolIcon(QString::fromLatin1(symbol)), QString());
        else alignment->addItem(QStringLiteral("—"));
        alignment->setItemData(int(i), QString::fromLatin1(alignmentNames[i]), Qt::AccessibleTextRole);
        alignment->setItemData(int(i), QString::fromLatin1(alignmentNames[i]), Qt::ToolTipRole);
        // Selected before the signal is connected below, so showing the stored alignment does not
        // count as a change by the user.
        if (value == table_.alignments[std::size_t(column)]) alignment->setCurrentIndex(int(i));
    }
    connect(alignment, &QComboBox::currentIndexChanged, this, [this, column](int index) {
        // A combo box reports -1 when it has no current item, which would be no valid index into
        // the choices.
        if (index >= 0) table_.alignments[std::size_t(column)] = alignmentChoices[index].first;
    });
    row->addWidget(alignment);
    QToolButton* remove = deleteButton(QStringLiteral("Delete column %1").arg(number), controls);
    // The last remaining column cannot be deleted with its button, so the grid keeps at least one.
    remove->setEnabled(table_.columnCount() > 1);
    connect(remove, &QToolButton::clicked, this, [this, column] { deleteColumn(column); });
    row->addWidget(remove);
    row->addStretch();
    return controls;
}

// `cell` must be an element of table_, not a temporary, because the handler keeps the reference
// after this method returns. Typing assigns to the string in place and leaves the vectors alone,
// so the other fields' references stay valid.
QLineEdit* TableEditorDialog::addField(QString& cell, int gridRow, int gridColumn, const QString& name)
{
    auto* field = new QLineEdit(cell, grid_);
    field->setMinimumWidth(fieldWidth);
    field->setAccessibleName(name);
    connect(field, &QLineEdit::textEdited, this, [&cell](const QString& text) { cell = text; });
    gridLayout_->addWidget(field, gridRow, gridColumn);
    return field;
}

// Expects the row to have a cell for every column, since the cells are indexed without a check.
void TableEditorDialog::addBodyRow(qsizetype row)
{
    const int gridRow = int(row) + 2;
    const qsizetype columns = table_.columnCount();
    auto* handle = new DropTarget([this, row] { dropOnRow(row); }, grid_);
    handle->setFixedWidth(handleWidth);
    auto* handleLayout = new QHBoxLayout(handle);
    handleLayout->setContentsMargins(0, 0, 0, 0);
    handleLayout->addWidget(new DragHandle(QStringLiteral("row%1").arg(row), [this, row] { startDrag(false, row); },
                                           handle));
    gridLayout_->addWidget(handle, gridRow, 0);
    for (qsizetype column = 0; column < columns; ++column) {
        QLineEdit* field = addField(table_.rows[std::size_t(row)][std::size_t(column)], gridRow, int(column) + 1,
                                    QStringLiteral("Row %1, column %2").arg(row + 1).arg(column + 1));
        // The whole row takes the drop of a dragged row.
        field->setAcceptDrops(false);
    }
    QToolButton* remove = deleteButton(QStringLiteral("Delete row %1").arg(row + 1), grid_);
    connect(remove, &QToolButton::clicked, this, [this, row] { deleteRow(row); });
    gridLayout_->addWidget(remove, gridRow, int(columns) + 1);
}

// Clearing both first keeps at most one index set, even if an earlier drag ended without a drop.
void TableEditorDialog::startDrag(bool column, qsizetype index)
{
    draggedColumn_.reset();
    draggedRow_.reset();
    (column ? draggedColumn_ : draggedRow_) = index;
}

void TableEditorDialog::dropOnColumn(qsizetype target)
{
    // Taking the value also clears it, so one drag moves at most one column. A row handle dropped
    // here finds no dragged column and changes nothing.
    const std::optional<qsizetype> dragged = std::exchange(draggedColumn_, std::nullopt);
    draggedRow_.reset();
    if (!dragged || *dragged == target) return;
    // The column ends up at the target's old index: in A B C D, dropping A on C gives B C A D, so
    // it lands after the target, while dropping D on B gives A D B C, before it.
    moveTableColumn(table_, *dragged, target);
    rebuild();
}

void TableEditorDialog::dropOnRow(qsizetype target)
{
    const std::optional<qsizetype> dragged = std::exchange(draggedRow_, std::nullopt);
    draggedColumn_.reset();
    if (!dragged || *dragged == target) return;
    moveTableRow(table_, *dragged, target);
    rebuild();
}

void TableEditorDialog::addRow()
{
    // The index is one past the last body row, for example 3 in a table with three of them.
    table_.insertRow(qsizetype(table_.rows.size()));
    rebuild();
}

void TableEditorDialog::addColumn()
{
    table_.insertColumn(table_.columnCount());
    rebuild();
}

void TableEditorDialog::deleteRow(qsizetype row)
{
    table_.deleteRow(row);
    rebuild();
}

void TableEditorDialog::deleteColumn(qsizetype column)
{
    table_.deleteColumn(column);
    rebuild();
}

}  // namespace agendo::ui
