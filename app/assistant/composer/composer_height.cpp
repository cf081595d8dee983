/*
 * Bounds the box height and keeps a drag's live value apart from the saved one until the release.
 */
#include "assistant/composer/composer_height.h"

#include <algorithm>
#include <cmath>

namespace agendo::ui {

double clampComposerHeight(double height, double maximum)
{
    // With a maximum of 30 the upper bound becomes 56, so the bounds never cross.
    const double upper = std::max(maximum, composerMinimumHeight);
    if (!std::isfinite(height)) return std::min(upper, composerDefaultHeight);
    return std::min(std::max(height, composerMinimumHeight), upper);
}

QString composerHeightValue(double height)
{
    return QStringLiteral("%1 points").arg(std::lround(height));
}

double ComposerHeights::current() const
{
    return live_ ? *live_ : clampComposerHeight(saved_, maximum_);
}

void ComposerHeights::drag(double start, double delta)
{
    live_ = clampComposerHeight(start + delta, maximum_);
}

bool ComposerHeights::end()
{
    if (!live_) return false;
    saved_ = *live_;
    live_.reset();
    return true;
}

void ComposerHeights::step(double steps)
{
    // Steps count from the shown height: 300 saved under a maximum of 200 steps down to 190, not
    // 290.
    saved_ = clampComposerHeight(current() + 10 * steps, maximum_);
}

}  // namespace agendo::ui
