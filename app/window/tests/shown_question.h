// The message box a real question shows, found and answered as the user does.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace agendo::ui::test {

inline QMessageBox* shownQuestion()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    }
    return nullptr;
}

inline void click(QMessageBox& box, const QString& text)
{
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        if (button->text() == text) QTest::mouseClick(button, Qt::LeftButton);
    }
}

}  // namespace agendo::ui::test
