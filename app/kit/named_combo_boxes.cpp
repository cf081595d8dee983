/*
 * Replaces Qt's accessible interface for combo boxes that have an accessible name. The factory
 * returns null for the others, which leaves them to Qt. The name comes from QAccessibleWidget and
 * the choice is reported as the value; the list, the open state and the actions are supplied again
 * here because the interface replaced would have offered them.
 */
#include "kit/named_combo_boxes.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace agendo::ui {
namespace {

class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        // In an editable box the typed text counts, which need not match the current choice.
        return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    }

    // Qt's own interface says so: a picker opens a list, and whether it is open now.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view() && box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    // The list of choices, as Qt's own interface gives it.
    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        // Both actions do the same: they open a closed list and close an open one.
        if (name != showMenuAction() && name != pressAction()) return;
        if (box()->view()->isVisible()) box()->hidePopup();
        else box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* namedComboBoxFactory(const QString& className, QObject* object)
{
    // Qt asks with each class name from the object's own class up through its bases, so a subclass
    // of QComboBox gets here too unless its own name was answered first.
    if (className != QLatin1String("QComboBox")) return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    // Qt keeps the interface it gets for an object, so the name has to be set before the box is
    // first asked about.
    return box && !box->accessibleName().isEmpty() ? new NamedComboBox(box) : nullptr;
}

}  // namespace

void installNamedComboBoxes()
{
    static const bool installed = [] {
        QAccessible::installFactory(namedComboBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace agendo::ui
