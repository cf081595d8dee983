// The preview page as one stop of its window's Tab order. Tab or Shift+Tab
// from another part focuses the page itself, not its first or last link, so
// a long page's links never stand between the editor and the rest of the
// window. From the page Tab walks its links as the page orders them (past the
// last one the window goes on), and Shift+Tab goes back to the part before.
// Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace agendo::ui {

class PreviewStop : public QObject {
    Q_OBJECT

public:
    // `back` moves the window's focus to the stop before the page.
    PreviewStop(QWidget& view, std::function<void()> back, QObject* parent = nullptr);

    // Whether `widget` is the page's view or lies inside it.
    bool holds(const QWidget* widget) const;
    // Focuses the page as a whole.
    void enter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    std::function<void()> back_;
    // Entered from the window and not yet moved within.
    bool whole_ = false;
};

}  // namespace agendo::ui
