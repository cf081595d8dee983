#include "window/preview_stop.h"

#include <QKeyEvent>
#include <QWidget>

namespace agendo::ui {

PreviewStop::PreviewStop(QWidget& view, std::function<void()> back, QObject* parent)
    : QObject(parent), view_(&view), back_(std::move(back))
{
}

bool PreviewStop::holds(const QWidget* widget) const
{
    return view_ && widget && (widget == view_ || view_->isAncestorOf(widget));
}

void PreviewStop::enter()
{
    if (!view_) return;
    // The web engine draws the page in a child it makes later, and again after its renderer
    // restarts; the keys go to that child.
    QWidget* page = view_->focusProxy() ? view_->focusProxy() : view_.data();
    page->installEventFilter(this);
    whole_ = true;
    // A Tab reason would have the engine focus the page's first (or last) link.
    page->setFocus(Qt::OtherFocusReason);
}

bool PreviewStop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool moves = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                           (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
        if (!whole_ || !moves) break;
        whole_ = false;
        if (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)) {
            back_();
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
        whole_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace agendo::ui
