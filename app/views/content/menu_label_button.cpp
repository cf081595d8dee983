/*
 * Lays a widget over a tool button and opens a menu below it on a click.
 */
#include "views/content/menu_label_button.h"

#include <QMenu>

namespace agendo::ui {
namespace {

constexpr QSize padding{8, 4};

}  // namespace

MenuLabelButton::MenuLabelButton(QWidget* face, const QList<MenuEntry>& entries, QWidget* parent)
    : QToolButton(parent), face_(face), menu_(new QMenu(this))
{
    setAutoRaise(true);
    face_->setParent(this);
    // Lets presses on the face reach the button beneath, which would otherwise get no click.
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    addEntries(*menu_, entries);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QToolButton::clicked, this, [this] { menu_->popup(mapToGlobal(rect().bottomLeft())); });
}

QSize MenuLabelButton::sizeHint() const
{
    return face_->sizeHint() + padding;
}

void MenuLabelButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    const QSize inner = face_->sizeHint();
    // A 60 by 16 face makes a 68 by 20 button and sits at (4, 2).
    face_->setGeometry(QRect(QPoint((width() - inner.width()) / 2, (height() - inner.height()) / 2), inner));
}

}  // namespace agendo::ui
