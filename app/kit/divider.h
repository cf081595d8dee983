// The thin sunken line that parts the window's pieces.
#pragma once

#include <QFrame>

namespace agendo::ui {

// `shape`: QFrame::HLine between rows, QFrame::VLine between columns.
QFrame* divider(QFrame::Shape shape, QWidget* parent = nullptr);

}  // namespace agendo::ui
