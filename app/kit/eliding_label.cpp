/*
 * Cuts the text afresh at each paint, so text() stays whole.
 */
#include "kit/eliding_label.h"

#include <QPainter>

namespace agendo::ui {

ElidingLabel::ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {}

QSize ElidingLabel::minimumSizeHint() const
{
    // Room for an ellipsis between two wide letters, so layouts may shrink the label below its
    // text's width.
    return {fontMetrics().horizontalAdvance(QStringLiteral("W\u2026W")), QLabel::minimumSizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), mode_, width()));
}

}  // namespace agendo::ui
