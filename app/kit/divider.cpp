/*
 * Makes a sunken QFrame line, owned by the parent if one is given.
 */
#include "kit/divider.h"

namespace agendo::ui {

QFrame* divider(QFrame::Shape shape, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace agendo::ui
