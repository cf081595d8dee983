// The find bar under the editor: the find row (field, the three toggles, the counter,
// Previous, Next, the replace toggle, Done) and, while the model asks for it, the replace
// row. It shows itself while the model's bar is open; hiding it, for whatever reason,
// closes the model's search.
#pragma once

#include <QKeySequence>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace agendo::ui {

class FindBarModel;

class FindBarView : public QWidget {
    Q_OBJECT
public:
    explicit FindBarView(FindBarModel& model, QWidget* parent = nullptr);

    // The window's shortcuts, named in the tooltips; empty ones are left out.
    struct Shortcuts {
        QKeySequence next = QKeySequence(QStringLiteral("Ctrl+G"));
        QKeySequence previous = QKeySequence(QStringLiteral("Shift+Ctrl+G"));
        QKeySequence matchCase;
        QKeySequence wholeWord;
        QKeySequence regularExpression;
    };
    void setShortcuts(const Shortcuts& shortcuts);

    QLineEdit& findField() const { return *findField_; }
    QLineEdit& replaceField() const { return *replaceField_; }
    QLabel& counter() const { return *counter_; }

private:
    void showModel();
    void followShown();
    void focusFindField();

    FindBarModel& model_;
    QLineEdit* findField_;
    QToolButton* matchCase_;
    QToolButton* wholeWord_;
    QToolButton* regex_;
    QLabel* counter_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* replaceToggle_;
    QWidget* replaceRow_;
    QLineEdit* replaceField_;
    QPushButton* replace_;
    QPushButton* replaceAll_;
};

}  // namespace agendo::ui
