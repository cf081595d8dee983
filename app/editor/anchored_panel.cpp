#include "editor/anchored_panel.h"

#include "editor/rounded_frame.h"
#include "kit/overlay_room.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace agendo::ui {

namespace {

QPointer<AnchoredPanel> openPanel;

constexpr int leftShift = 12;
constexpr int gap = 6;
constexpr int edgeMargin = 8;

// The part of `window` on its screen, in window coordinates: a window may reach past the screen's
// edge, where a panel would go unseen. The whole window where the screen's place is unknown.
QRect visibleRoom(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen) return window.rect();
    const QRect available = screen->availableGeometry();
    const QRect room = window.rect() & QRect(window.mapFromGlobal(available.topLeft()), available.size());
    return room.isEmpty() ? window.rect() : room;
}

}  // namespace

AnchoredPanel::AnchoredPanel(QWidget* content, QWidget* window)
    : QFrame(window), content_(content), previousFocus_(window->focusWidget())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A click on the panel's own margins is no click elsewhere in the window.
    setAttribute(Qt::WA_NoMousePropagation);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    qApp->installEventFilter(this);
}

AnchoredPanel* AnchoredPanel::current()
{
    return openPanel;
}

AnchoredPanel* AnchoredPanel::show(QWidget* content, QRect anchor, QWidget* view)
{
    if (openPanel) openPanel->close();
    QWidget* window = view ? view->window() : nullptr;
    if (!window) {
        delete content;
        return nullptr;
    }
    auto* panel = new AnchoredPanel(content, window);
    panel->resize(panel->sizeHint());
    const QRect inWindow(view->mapTo(window, anchor.topLeft()), anchor.size());
    // Within the view's pane: a picker at the editor's right edge stays off the panel beside it.
    const QRect room = visibleRoom(*window) & overlayRoom(*view);
    panel->setGeometry(placement(inWindow, panel->size(), room.isEmpty() ? visibleRoom(*window) : room));
    panel->QFrame::show();
    panel->raise();
    content->setFocus(Qt::PopupFocusReason);
    openPanel = panel;
    return panel;
}

QRect AnchoredPanel::placement(QRect anchor, QSize size, QRect room)
{
    int x = anchor.left() - leftShift;
    int y = anchor.top() + anchor.height() + gap;
    x = std::min(std::max(x, room.left() + edgeMargin), room.left() + room.width() - size.width() - edgeMargin);
    if (y + size.height() > room.top() + room.height()) y = anchor.top() - gap - size.height();
    return {QPoint(x, y), size};
}

bool AnchoredPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A click anywhere else in the same window closes the panel; other windows leave it open.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == window() && widget != this && !isAncestorOf(widget)) close();
    }
    return QFrame::eventFilter(watched, event);
}

void AnchoredPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AnchoredPanel::closeEvent(QCloseEvent* event)
{
    qApp->removeEventFilter(this);
    if (openPanel == this) openPanel = nullptr;
    const bool hadFocus = isAncestorOf(QApplication::focusWidget()) || (window() && isAncestorOf(window()->focusWidget()));
    hide();
    if (hadFocus && previousFocus_) previousFocus_->setFocus(Qt::PopupFocusReason);
    QFrame::closeEvent(event);
}

void AnchoredPanel::paintEvent(QPaintEvent*)
{
    paintRoundedFrame(*this, 8, palette().window());
}

}  // namespace agendo::ui
