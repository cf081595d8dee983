/*
 * Applies every form in turn to record its natural width, then settles on the first that fits.
 * remeasure fills the widths, and choose picks from them after it and on each resize. Until a
 * first show or a call to remeasure has filled them, no form is chosen, and the layout must be set
 * by then.
 */
#include "kit/fit_switcher.h"

#include <QEvent>
#include <QLayout>

#include <algorithm>

namespace agendo::ui {

FitSwitcher::FitSwitcher(int formCount, ApplyForm applyForm, QWidget* parent)
    : QWidget(parent),
      formCount_(std::max(1, formCount)),
      applyForm_(std::move(applyForm))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// With widths 300, 180 and 60, 200 available gives form 1, and 40 gives form 2, the last. An empty
// list gives 0.
int FitSwitcher::firstFitting(const QList<int>& naturalWidths, int available)
{
    for (int form = 0; form < naturalWidths.size(); ++form) {
        if (naturalWidths[form] <= available) return form;
    }
    return std::max(0, static_cast<int>(naturalWidths.size()) - 1);
}

void FitSwitcher::applyForm(int form)
{
    applyForm_(form);
    if (QLayout* content = layout()) {
        // Drops the cached hints, so that remeasure reads the size of the form just applied.
        content->invalidate();
        content->activate();
    }
}

void FitSwitcher::remeasure()
{
    if (!layout()) return;
    // The first form's minimum must not hold the switcher wide: its own hints decide.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // A resize while forms are being tried would call choose with a half-filled list; the flag
    // makes it return.
    measuring_ = true;
    naturalWidths_.clear();
    height_ = 0;
    for (int form = 0; form < formCount_; ++form) {
        applyForm(form);
        const QSize natural = layout()->sizeHint();
        naturalWidths_.append(natural.width());
        height_ = std::max(height_, natural.height());
        if (form == formCount_ - 1) minimumWidth_ = layout()->minimumSize().width();
    }
    measuring_ = false;
    // Measuring leaves the last form applied, so the old choice is forgotten to make choose apply
    // one again, even with the same number.
    current_ = -1;
    updateGeometry();
    choose();
}

QSize FitSwitcher::sizeHint() const
{
    return {naturalWidths_.isEmpty() ? 0 : naturalWidths_.front(), height_};
}

QSize FitSwitcher::minimumSizeHint() const
{
    return {minimumWidth_, height_};
}

void FitSwitcher::choose()
{
    if (naturalWidths_.isEmpty() || measuring_) return;
    const int form = firstFitting(naturalWidths_, width());
    if (form == current_) return;
    current_ = form;
    applyForm(form);
    emit formChanged(form);
}

void FitSwitcher::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    choose();
}

void FitSwitcher::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (naturalWidths_.isEmpty()) remeasure();
}

void FitSwitcher::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) remeasure();
}

}  // namespace agendo::ui
