// The bar over a multiple selection: how many items are selected, Approve
// and Withdraw for the typed ones, and a button that clears the selection
// back to the open document. One row when it fits the sidebar, else the
// buttons go to a second row. Main thread only.
#pragma once

#include "kit/fit_switcher.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace agendo::ui {

class ItemListModel;
class Workspace;

class SelectionBar : public FitSwitcher {
    Q_OBJECT

public:
    enum Form { oneRow = 0, twoRows = 1 };

    SelectionBar(Workspace& workspace, const ItemListModel& rows, QWidget* parent = nullptr);

    QLabel* countLabel() const { return count_; }
    QPushButton* approveButton() const { return approve_; }
    QPushButton* withdrawButton() const { return withdraw_; }
    QToolButton* clearButton() const { return clear_; }

    // Reads the selection again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showForm(int form);
    QStringList typedSelection() const;

    Workspace& workspace_;
    const ItemListModel& rows_;
    QLabel* count_ = nullptr;
    QPushButton* approve_ = nullptr;
    QPushButton* withdraw_ = nullptr;
    QToolButton* clear_ = nullptr;
    QHBoxLayout* top_ = nullptr;
    QHBoxLayout* bottom_ = nullptr;
};

}  // namespace agendo::ui
