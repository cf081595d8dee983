// Customize Toolbar…: a window-modal dialog listing every item the toolbar
// allows, the shown ones ticked and in their order; the user ticks, unticks
// and moves them, or restores the defaults.
#pragma once

#include "window/toolbar_layout.h"

#include <QDialog>

#include <optional>

class QListWidget;

namespace agendo::ui {

class CustomizeToolbarDialog : public QDialog {
    Q_OBJECT

public:
    CustomizeToolbarDialog(QWidget* parent, const ToolbarLayout& layout);

    // The arrangement as the dialog shows it now.
    ToolbarLayout chosen() const;
    // The rows in order: identifier and whether it is ticked.
    QListWidget& list() const { return *list_; }
    void display(const ToolbarLayout& layout);
    // Moves the current row up (-1) or down (+1).
    void moveCurrent(int step);

    // The user's arrangement, or nothing when cancelled.
    static std::optional<ToolbarLayout> ask(QWidget* parent, const ToolbarLayout& layout);

private:
    QListWidget* list_;
    bool visible_ = true;
};

}  // namespace agendo::ui
