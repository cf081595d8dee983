// The outline a file drop target draws over itself while files hover: a
// rounded rectangle in the accent colour, inset 4 points. It covers its
// parent and lets every click through.
#pragma once

#include <QWidget>

namespace agendo::ui {

class DropOutline : public QWidget {
    Q_OBJECT

public:
    explicit DropOutline(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace agendo::ui
