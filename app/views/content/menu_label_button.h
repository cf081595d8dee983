// A borderless button whose face is a widget (a status chip, a progress
// label) and which opens its menu when pressed, without the arrow a tool
// button's own menu draws.
#pragma once

#include "views/item/menu_entries.h"

#include <QToolButton>

class QMenu;

namespace agendo::ui {

class MenuLabelButton : public QToolButton {
    Q_OBJECT

public:
    MenuLabelButton(QWidget* face, const QList<MenuEntry>& entries, QWidget* parent = nullptr);

    QWidget* face() const { return face_; }
    QMenu& entriesMenu() const { return *menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* face_;
    QMenu* menu_;
};

}  // namespace agendo::ui
