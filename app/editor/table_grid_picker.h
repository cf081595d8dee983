// The size picker of a new table: a 10 × 10 grid of cells; the cells up to the one under the
// pointer light up and the label names that size ("4 × 2 table"). A click, or Return after the
// arrow keys, picks it. Rows are body rows; the header comes on top.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace agendo::ui {

class TableGridPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int gridSize = 10;

    // Starts with `rows` × `columns` highlighted.
    TableGridPicker(int rows, int columns, QWidget* parent = nullptr);

    // Called once per pick with (body rows, columns), both from 1.
    std::function<void(int, int)> onPick;

    int hoverRows() const { return hoverRows_; }
    int hoverColumns() const { return hoverColumns_; }
    void setHover(int rows, int columns);
    QString label() const;
    // The cell at row index `row` and column index `column`.
    QWidget* cell(int row, int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int hoverRows_;
    int hoverColumns_;
    QLabel* label_;
    std::vector<QWidget*> cells_;
};

}  // namespace agendo::ui
