/*
 * Turns drags, double-clicks, arrow keys and accessible actions into changes of the shared
 * ComposerHeights. After each change made here the handle repaints, announces its value and emits
 * heightChanged, whose flag tells the listener whether to store. A drag runs from press through
 * moves to release, and dragging_ keeps stray moves and releases out.
 */
#include "assistant/composer/splitter_handle.h"

#include "kit/palette_roles.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace agendo::ui {

SplitterHandle::SplitterHandle(ComposerHeights& heights, QWidget* parent) : QWidget(parent), heights_(heights)
{
    installAccessibleValues();
    setObjectName(QStringLiteral("composerSplitter"));
    setAccessibleName(QStringLiteral("Resize message box"));
    setFixedHeight(handleHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SizeVerCursor);
    // Tab and click both give the focus, which the arrow keys need.
    setFocusPolicy(Qt::StrongFocus);
}

QString SplitterHandle::accessibleValue() const
{
    return composerHeightValue(heights_.current());
}

QStringList SplitterHandle::accessibleActions() const
{
    return {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
}

void SplitterHandle::doAccessibleAction(const QString& name)
{
    // Any name but the increase action counts as a decrease; accessibleActions() offers just these
    // two.
    step(name == QAccessibleActionInterface::increaseAction() ? 1 : -1);
}

void SplitterHandle::heightsChanged()
{
    update();
    announceValueChange(this);
}

void SplitterHandle::step(double steps)
{
    heights_.step(steps);
    heightsChanged();
    emit heightChanged(true);
}

void SplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor line = hasFocus() ? paletteColor(PaletteRole::accent, palette())
                                   : palette().color(QPalette::Mid);
    painter.fillRect(QRect(0, height() / 2, width(), 1), line);
}

void SplitterHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    start_ = heights_.begin();
    // The handle moves as the box grows, so a position relative to it would shift during the drag;
    // global y does not. Pressed at height 120 and y 500, a move to y 470 asks for 150.
    startY_ = event->globalPosition().y();
    dragging_ = true;
}

void SplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    // Screen y grows downwards: moving up makes the box taller.
    heights_.drag(start_, startY_ - event->globalPosition().y());
    heightsChanged();
    emit heightChanged(false);
}

void SplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    // False after a press without a move, so a plain click neither stores nor signals.
    if (heights_.end()) {
        heightsChanged();
        emit heightChanged(true);
    }
}

void SplitterHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // The second press of a double-click: no drag follows it.
    dragging_ = false;
    // The first click's release has already cleared any live height, so current() now shows the
    // default, or less where the maximum is lower.
    heights_.reset();
    heightsChanged();
    emit heightChanged(true);
}

void SplitterHandle::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: step(1); break;
    case Qt::Key_Down: step(-1); break;
    default: QWidget::keyPressEvent(event);
    }
}

void SplitterHandle::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The line's colour depends on the focus, so gaining or losing it needs a repaint.
    update();
}

void SplitterHandle::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace agendo::ui
