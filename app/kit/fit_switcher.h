// Content laid out in one of several forms that differ in width (a bar of
// labelled buttons, else icon-only ones): it takes the first form that fits
// the width it is given. A form fits when its natural width (the layout's
// size hint in that form) is at most the width available, so the choice is
// exact at the boundary. The natural widths are measured once per content,
// font or style change, not in the current form, and the switcher's own size
// hints are the first form's and the last form's: showing another form never
// changes the width the switcher is given, so the choice cannot flip back and
// forth. The caller sets the layout and says how to apply each form.
#pragma once

#include <QList>
#include <QWidget>

#include <functional>

namespace agendo::ui {

class FitSwitcher : public QWidget {
    Q_OBJECT

public:
    using ApplyForm = std::function<void(int form)>;

    // Forms are tried in order 0 … formCount-1; the last one is the fallback.
    FitSwitcher(int formCount, ApplyForm applyForm, QWidget* parent = nullptr);

    // The first form whose natural width is at most `available`, else the last.
    static int firstFitting(const QList<int>& naturalWidths, int available);

    int currentForm() const { return current_; }
    const QList<int>& naturalWidths() const { return naturalWidths_; }
    // Measures the forms again after the content changed (a label, a button).
    void remeasure();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void formChanged(int form);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void choose();
    void applyForm(int form);

    int formCount_;
    ApplyForm applyForm_;
    QList<int> naturalWidths_;
    int minimumWidth_ = 0;
    int height_ = 0;
    int current_ = -1;
    bool measuring_ = false;
};

}  // namespace agendo::ui
