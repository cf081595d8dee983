// The banner shown while ids are shared by several items: how many ids, which
// items (in the tooltip), and "New ID for Newer", which renumbers every item
// of an id but the oldest.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace agendo::ui {

class Workspace;

class DuplicatesBanner : public QWidget {
    Q_OBJECT

public:
    explicit DuplicatesBanner(Workspace& workspace, QWidget* parent = nullptr);

    QLabel& text() const { return *text_; }
    QPushButton& fixButton() const { return *fix_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Workspace& workspace_;
    QLabel* text_ = nullptr;
    QPushButton* fix_ = nullptr;
};

}  // namespace agendo::ui
