/*
 * Lets the user choose a table size by pointing at a grid of square cells or with the arrow keys.
 * The picker holds the highlighted size, and both the pointer entering a cell and the arrow keys
 * change it through setHover, which updates the label and repaints the cells. Each cell compares
 * its own position with that size when painting. A click or Return reports a size through onPick,
 * if it is set.
 */
#include "editor/table_grid_picker.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace agendo::ui {

namespace {

constexpr int cellSide = 16;
constexpr int cellSpacing = 3;

// Positions are stored from 0, while sizes passed to the picker count from 1, hence the + 1 in the
// handlers. The picker is the cell's parent and outlives it, so the reference stays valid.
class GridCell : public QAbstractButton {
public:
    GridCell(TableGridPicker& picker, int row, int column) : QAbstractButton(&picker), picker_(picker), row_(row), column_(column)
    {
        setFixedSize(cellSide, cellSide);
        // Keeps the focus on the picker when a cell is clicked, so the arrow keys go on working.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("%1 × %2 table").arg(row + 1).arg(column + 1));
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (picker_.onPick) picker_.onPick(row_ + 1, column_ + 1);
        });
    }

protected:
    void enterEvent(QEnterEvent*) override { picker_.setHover(row_ + 1, column_ + 1); }
    void paintEvent(QPaintEvent*) override
    {
        // Index against count: a size of 4 × 2 lights rows 0 to 3 and columns 0 and 1, eight cells
        // in all.
        const bool lit = row_ < picker_.hoverRows() && column_ < picker_.hoverColumns();
        QColor color = lit ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText);
        color.setAlphaF(lit ? 0.7 : 0.18);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 2, 2);
        painter.fillPath(path, color);
    }

private:
    TableGridPicker& picker_;
    int row_;
    int column_;
};

}  // namespace

TableGridPicker::TableGridPicker(int rows, int columns, QWidget* parent)
    : QWidget(parent), hoverRows_(rows), hoverColumns_(columns), label_(new QLabel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Table size"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(label_, 0, Qt::AlignHCenter);

    auto* grid = new QGridLayout;
    grid->setSpacing(cellSpacing);
    for (int row = 0; row < gridSize; ++row) {
        for (int column = 0; column < gridSize; ++column) {
            auto* cell = new GridCell(*this, row, column);
            grid->addWidget(cell, row, column);
            // Appended row by row; cell() depends on this order.
            cells_.push_back(cell);
        }
    }
    layout->addLayout(grid);
    layout->setAlignment(grid, Qt::AlignHCenter);

    auto* hint = new QLabel(QStringLiteral("Rows are body rows; a header row is added."), this);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    hint->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    // Brings the starting size into range and fills the label, so it has to follow the creation of
    // the cells and the label.
    setHover(rows, columns);
}

// Clamping here lets callers step past an edge: Up in row 1 asks for 0 and stays at 1, Down in row
// 10 asks for 11 and stays at 10.
void TableGridPicker::setHover(int rows, int columns)
{
    hoverRows_ = std::clamp(rows, 1, gridSize);
    hoverColumns_ = std::clamp(columns, 1, gridSize);
    label_->setText(label());
    for (QWidget* cell : cells_) cell->update();
}

QString TableGridPicker::label() const
{
    return QStringLiteral("%1 × %2 table").arg(hoverRows_).arg(hoverColumns_);
}

QWidget* TableGridPicker::cell(int row, int column) const
{
    // With ten cells to a row, row 3 and column 1 give index 31. Both indexes must be from 0 to 9,
    // as nothing checks them.
    return cells_[std::size_t(row * gridSize + column)];
}

void TableGridPicker::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: setHover(hoverRows_ - 1, hoverColumns_); return;
    case Qt::Key_Down: setHover(hoverRows_ + 1, hoverColumns_); return;
    case Qt::Key_Left: setHover(hoverRows_, hoverColumns_ - 1); return;
    case Qt::Key_Right: setHover(hoverRows_, hoverColumns_ + 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onPick) onPick(hoverRows_, hoverColumns_);
        return;
    // Other keys go to the base class, so that a parent widget can still handle them.
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace agendo::ui
