/*
 * Turns arrow, key and wheel steps into bounded changes of a double. stepBy() asks steppedValue()
 * for the next value and stores, shows and announces it when it differs, while setValue() shows
 * what it is given, even out of range, and emits nothing. The text is built from the stored value
 * and never read back, so a label that rounds or truncates cannot alter it.
 */
#include "settings/settings_stepper.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace agendo::ui {

double steppedValue(double value, int steps, StepRange range)
{
    if (steps == 0) return value;
    // NaN compares false with both bounds, so it has to be caught before the tests below.
    if (!std::isfinite(value)) return steps > 0 ? range.minimum : range.maximum;
    if (steps > 0 && value >= range.maximum) return value;
    if (steps < 0 && value <= range.minimum) return value;
    const double next = value + steps * range.step;
    // 1.0 plus twenty steps of 0.05 is 1.9999999999999998: that is the bound.
    const double slack = range.step * 1e-6;
    // A value past the bound comes back in one step: 40 stepped down by 1 with a maximum of 32
    // gives 32, not 39.
    if (next >= range.maximum - slack) return range.maximum;
    if (next <= range.minimum + slack) return range.minimum;
    return next;
}

QString wholeNumberText(double value)
{
    if (!std::isfinite(value)) return QString::number(value);
    return QString::number(std::trunc(value), 'f', 0);
}

SettingsStepper::SettingsStepper(StepRange range, std::function<QString(double)> label, QWidget* parent)
    : QAbstractSpinBox(parent), range_(range), label_(std::move(label)), value_(range.minimum)
{
    // The label is the text: nothing to type, the arrows (and keys) step.
    lineEdit()->setReadOnly(true);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
    // Runs the label function at once, with the minimum, so an empty one would already fail here.
    showValue();
}

void SettingsStepper::setValue(double value)
{
    value_ = value;
    showValue();
}

QString SettingsStepper::label() const
{
    return label_(value_);
}

void SettingsStepper::stepBy(int steps)
{
    const double next = steppedValue(value_, steps, range_);
    if (next == value_) return;
    value_ = next;
    showValue();
    emit valueStepped(value_);
}

QSize SettingsStepper::sizeHint() const
{
    QSize size = QAbstractSpinBox::sizeHint();
    const int text = fontMetrics().horizontalAdvance(label()) + fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    size.setWidth(std::max(size.width(), text + 40));
    return size;
}

QAbstractSpinBox::StepEnabled SettingsStepper::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    // Written as a negation so that NaN, for which both comparisons are false, leaves both arrows
    // enabled.
    if (!(value_ >= range_.maximum)) enabled |= StepUpEnabled;
    if (!(value_ <= range_.minimum)) enabled |= StepDownEnabled;
    return enabled;
}

void SettingsStepper::showValue()
{
    const QString text = label();
    lineEdit()->setText(text);
    setAccessibleName(text);
    // The size hint depends on the label's width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

}  // namespace agendo::ui
