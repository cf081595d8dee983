// The "Edit Table" dialog: the whole table under the caret as a grid of fields, its columns
// aligned, rows and columns added, deleted and reordered by dragging their handles. It only
// edits its own copy; the editor writes the table back when it is saved (accepted). Return
// saves, Escape cancels.
#pragma once

#include <scrivlet/markdown_table.h>

#include <QDialog>

#include <optional>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace agendo::ui {

// The column or body row moved from `from` to `to` as "remove, then insert at `to` of the
// shortened list"; alignments and every row's cells move with their column.
void moveTableColumn(scrivlet::MarkdownTable& table, qsizetype from, qsizetype to);
void moveTableRow(scrivlet::MarkdownTable& table, qsizetype from, qsizetype to);

class TableEditorDialog : public QDialog {
    Q_OBJECT
public:
    TableEditorDialog(scrivlet::MarkdownTable table, QWidget* parent);

    const scrivlet::MarkdownTable& table() const { return table_; }

    // A drag of a column or row handle started; a drop on a column or body row moves the dragged
    // one there. A drop with nothing dragged, or on the dragged one itself, only ends the drag.
    void startDrag(bool column, qsizetype index);
    void dropOnColumn(qsizetype target);
    void dropOnRow(qsizetype target);

    void addRow();
    void addColumn();
    void deleteRow(qsizetype row);
    void deleteColumn(qsizetype column);

private:
    // Builds the fields anew from the table after a change of its shape.
    void rebuild();
    // The drag handle, alignment and delete button over a column.
    QWidget* columnControls(qsizetype column);
    // A field editing `cell` in place.
    QLineEdit* addField(QString& cell, int gridRow, int gridColumn, const QString& name);
    void addBodyRow(qsizetype row);

    scrivlet::MarkdownTable table_;
    std::optional<qsizetype> draggedRow_;
    std::optional<qsizetype> draggedColumn_;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
};

}  // namespace agendo::ui
