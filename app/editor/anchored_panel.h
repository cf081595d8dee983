// A small panel shown just below a rectangle of a view, as an overlay inside that view's window
// and within the view's pane (kit/overlay_room.h):
// never a window of its own, because Wayland places no free windows and a popup closes as soon as
// another application is activated. At most one is open at a time. It takes the keyboard while
// open and gives it back when it closes; Escape or a click elsewhere in its window closes it,
// switching to another application does not.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>

namespace agendo::ui {

class AnchoredPanel : public QFrame {
    Q_OBJECT
public:
    // Shows `content` below `anchor` (in `view`'s coordinates), closing the open panel first. The
    // panel owns the content; without a window the content is deleted and nothing is shown.
    static AnchoredPanel* show(QWidget* content, QRect anchor, QWidget* view);
    // The open panel, if any.
    static AnchoredPanel* current();

    // Where a panel of `size` goes, `anchor` and `room` (the part of the window on its screen) in
    // window coordinates: 12 left of the anchor and 6 below it; 8 inside the room's left and right
    // edges; above the anchor when it would pass the room's bottom.
    static QRect placement(QRect anchor, QSize size, QRect room);

    QWidget* content() const { return content_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AnchoredPanel(QWidget* content, QWidget* window);

    QWidget* content_;
    // Where the keyboard was before the panel took it.
    QPointer<QWidget> previousFocus_;
};

}  // namespace agendo::ui
