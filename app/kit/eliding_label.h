// A one-line label that keeps its whole text (for tooltips and screen
// readers) and draws it cut with "…" where it has less than its width.
#pragma once

#include <QLabel>

namespace agendo::ui {

class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    ElidingLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode mode_;
};

}  // namespace agendo::ui
