// Accessibility for widgets of our own that carry a value Qt's interfaces
// don't know: the composer's splitter ("120 points"), the web-access switch
// ("on") and a review hunk ("accepted"). Such a widget implements
// AccessibleValue; the factory installed here gives it an interface with
// that role, value and actions.
#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

namespace agendo::ui {

class AccessibleValue {
public:
    virtual ~AccessibleValue() = default;
    virtual QAccessible::Role accessibleRole() const = 0;
    virtual QString accessibleValue() const = 0;
    // Among QAccessibleActionInterface's press, increase and decrease actions.
    virtual QStringList accessibleActions() const { return {}; }
    virtual void doAccessibleAction(const QString& name) { Q_UNUSED(name); }
};

// Once per process; later calls do nothing.
void installAccessibleValues();

// Tells assistive tools that the widget's value changed.
void announceValueChange(QObject* widget);

}  // namespace agendo::ui
