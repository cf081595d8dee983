#include "kit/list_overlay.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>

namespace agendo::ui {

ListOverlay::ListOverlay(QAbstractScrollArea& list) : QWidget(list.parentWidget()), list_(list)
{
    Q_ASSERT(list.parentWidget());
    raise();
    // Inside the list a right-click reached the list, which has no menu for its empty area; here it
    // would go on to the window.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The list has its size only once shown, and it moves within its holder as the widgets around it come and go.
    list_.installEventFilter(this);
    list_.viewport()->installEventFilter(this);
}

bool ListOverlay::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) place();
    return QWidget::eventFilter(watched, event);
}

void ListOverlay::place()
{
    const QWidget& viewport = *list_.viewport();
    const QPoint origin = viewport.mapTo(parentWidget(), QPoint(0, 0));
    const QSize size = sizeHint().boundedTo(viewport.size());
    setGeometry(QRect(origin + QPoint((viewport.width() - size.width()) / 2, (viewport.height() - size.height()) / 2),
                      size));
}

void ListOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
}

void ListOverlay::mousePressEvent(QMouseEvent* event)
{
    if (list_.focusPolicy() & Qt::ClickFocus) list_.setFocus(Qt::MouseFocusReason);
    event->accept();
}

}  // namespace agendo::ui
