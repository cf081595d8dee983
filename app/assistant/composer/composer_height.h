// The height of the composer's text box: the rule that keeps it between
// 56 points and what the panel leaves it, and the splitter's drag state.
// A drag changes only the live height and stores the last one at release;
// the arrow keys and a double-click store at once. Pure, no widgets.
#pragma once

#include <QString>

#include <optional>

namespace agendo::ui {

inline constexpr double composerMinimumHeight = 56;
inline constexpr double composerDefaultHeight = 120;
// The box's share of the panel: its height less the transcript's least
// height, the splitter and the composer's caption and margins.
inline constexpr double composerReservedHeight = 120 + 6 + 44;

// At least 56 and at most max(maximum, 56); an infinite or unset value is 120 within the same bounds.
double clampComposerHeight(double height, double maximum);
// "120 points": the height rounded half away from zero.
QString composerHeightValue(double height);

class ComposerHeights {
public:
    explicit ComposerHeights(double saved = composerDefaultHeight) : saved_(saved) {}

    double saved() const { return saved_; }
    const std::optional<double>& live() const { return live_; }
    double maximum() const { return maximum_; }
    void setMaximum(double maximum) { maximum_ = maximum; }
    // What the box shows: the live height while dragging, else the saved one clamped.
    double current() const;

    // A press: where the drag starts from.
    double begin() const { return current(); }
    void drag(double start, double delta);
    // A release: true when a drag stored its height.
    bool end();
    void reset() { saved_ = composerDefaultHeight; }
    // Arrow keys: 10 points a step.
    void step(double steps);

private:
    double saved_;
    std::optional<double> live_;
    double maximum_ = composerDefaultHeight;
};

}  // namespace agendo::ui
