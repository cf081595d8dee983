// What the editor area shows while no document is open: in a repo with
// agendo folders the three new-item buttons, else Set Up and New Agendo Folder.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace agendo::ui {

class Workspace;

class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    explicit EmptyStateView(Workspace& workspace, QWidget* parent = nullptr);

    // The buttons shown now, in order.
    QList<QPushButton*> buttons() const;
    QLabel& headline() const { return *headline_; }

private:
    void refresh();

    Workspace& workspace_;
    QLabel* headline_;
    QLabel* hint_;
    QWidget* newItems_;
    QWidget* setUp_;
    QPushButton* setUpButton_;
};

}  // namespace agendo::ui
