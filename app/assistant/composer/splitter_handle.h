// The thin handle above the composer with which the box is resized: drag it
// (up is taller, point for point), double-click it for the default height,
// or give it the focus and press Up or Down for 10 points. It shows the
// up-down resize cursor and a one-point line, in the accent colour while it
// has the focus. It works on the panel's ComposerHeights and says when they
// changed; assistive tools see a splitter whose value is "<n> points".
#pragma once

#include "assistant/composer/composer_height.h"
#include "kit/accessible_value.h"

#include <QWidget>

namespace agendo::ui {

class SplitterHandle : public QWidget, public AccessibleValue {
    Q_OBJECT

public:
    static constexpr int handleHeight = 6;

    SplitterHandle(ComposerHeights& heights, QWidget* parent = nullptr);

    QAccessible::Role accessibleRole() const override { return QAccessible::Splitter; }
    QString accessibleValue() const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

    // The heights changed elsewhere (the panel's maximum): repaint and re-announce.
    void heightsChanged();

signals:
    // `stored` when the saved height changed, not only the live one.
    void heightChanged(bool stored);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void step(double steps);

    ComposerHeights& heights_;
    double start_ = 0;
    double startY_ = 0;
    bool dragging_ = false;
};

}  // namespace agendo::ui
