// A panel shown over a list while it is empty (a message, a few buttons),
// centred over the list's viewport at its natural size, never larger than the
// viewport, whenever it or the list is shown or the list moves or resizes.
// It is the list's sibling, not a child of the viewport: a list's accessible
// interface offers only its rows, so a panel inside it would be out of reach
// of screen readers and UI automation. A click on the panel's background does
// what it did inside the list: it focuses the list and opens no menu. The
// caller fills the panel, shows or hides it, and calls place() after changing
// the content of a panel on show.
#pragma once

#include <QWidget>

class QAbstractScrollArea;

namespace agendo::ui {

class ListOverlay : public QWidget {
    Q_OBJECT

public:
    // `list` must already be in the widget that holds it: the overlay joins that widget, above the list.
    explicit ListOverlay(QAbstractScrollArea& list);

    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QAbstractScrollArea& list_;
};

}  // namespace agendo::ui
