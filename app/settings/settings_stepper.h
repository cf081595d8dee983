// A stepper over a preference: its label says the value (the caller formats
// it) and each step moves it by a fixed amount, stopping at the bounds. A
// QDoubleSpinBox would round the stored value to its decimals and show them:
// a font size of 14.5 must read "Size: 14" and step to 15.5.
#pragma once

#include <QAbstractSpinBox>

#include <functional>

namespace agendo::ui {

struct StepRange {
    double minimum;
    double maximum;
    double step;
};

// `value` moved by `steps` steps within `range`: a step that would pass a bound
// stops at it, and a value already at (or past) the bound it moves toward stays.
// A value that is not a finite number steps to the bound it moves away from.
double steppedValue(double value, int steps, StepRange range);

// The value truncated toward zero, as text; "nan" or "inf" for those.
QString wholeNumberText(double value);

class SettingsStepper : public QAbstractSpinBox {
    Q_OBJECT

public:
    SettingsStepper(StepRange range, std::function<QString(double)> label, QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows `value` without announcing it.
    void setValue(double value);
    QString label() const;

    void stepBy(int steps) override;
    QSize sizeHint() const override;

signals:
    // A step by the user (or stepBy) changed the value.
    void valueStepped(double value);

protected:
    StepEnabled stepEnabled() const override;

private:
    void showValue();

    StepRange range_;
    std::function<QString(double)> label_;
    double value_;
};

}  // namespace agendo::ui
