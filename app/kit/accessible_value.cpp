#include "kit/accessible_value.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace agendo::ui {
namespace {

class ValueInterface : public QAccessibleWidget {
public:
    ValueInterface(QWidget* widget, AccessibleValue& value)
        : QAccessibleWidget(widget, value.accessibleRole()),
          value_(value)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return value_.accessibleValue();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return value_.accessibleActions() + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (value_.accessibleActions().contains(name)) value_.doAccessibleAction(name);
        else QAccessibleWidget::doAction(name);
    }

private:
    AccessibleValue& value_;
};

// Qt asks about every object, the web engine's own too, whose classes' type
// information is hidden in its library: the sanitizer's type check can't see
// them and would count every such call as one on a broken object.
__attribute__((no_sanitize("vptr"))) QAccessibleInterface* valueFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType()) return nullptr;
    auto* valued = dynamic_cast<AccessibleValue*>(object);
    return valued ? new ValueInterface(static_cast<QWidget*>(object), *valued) : nullptr;
}

}  // namespace

void installAccessibleValues()
{
    static const bool installed = [] {
        QAccessible::installFactory(valueFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void announceValueChange(QObject* widget)
{
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(widget, QVariant());
    QAccessible::updateAccessibility(&event);
}

}  // namespace agendo::ui
