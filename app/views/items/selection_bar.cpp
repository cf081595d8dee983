/*
 * Keeps the label, buttons and tooltips of the multiple-selection bar in step with the workspace.
 * Changes to the selection or the items arrive as workspace signals and lead to refresh(), which
 * counts the selection and lets selectionBarState choose the texts and enabled states. Clicks go
 * the other way: their handlers call the workspace and leave the bar's own widgets alone. Two
 * stacked rows share the same four widgets, and showForm deals them out again for the requested
 * form.
 */
#include "views/items/selection_bar.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "kit/view_texts.h"
#include "model/document.h"
#include "model/workspace.h"
#include "views/item/status_chip.h"
#include "views/items/item_list_model.h"
#include "views/items/item_list_texts.h"
#include "views/items/item_selection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace agendo::ui {

// showForm uses both rows and all four widgets, so these must exist before it first runs;
// remeasure() therefore comes last. The workspace and the rows are held by reference and must
// outlive the bar's use of them.
SelectionBar::SelectionBar(Workspace& workspace, const ItemListModel& rows, QWidget* parent)
    : FitSwitcher(2, [this](int form) { showForm(form); }, parent), workspace_(workspace), rows_(rows)
{
    setObjectName(QStringLiteral("selectionBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 5, 10, 5);
    column->setSpacing(4);
    top_ = new QHBoxLayout;
    top_->setSpacing(6);
    bottom_ = new QHBoxLayout;
    bottom_->setSpacing(6);
    column->addLayout(top_);
    column->addLayout(bottom_);

    count_ = new QLabel(this);
    QFont caption = captionFont(font());
    caption.setWeight(QFont::Medium);
    count_->setFont(caption);
    approve_ = new QPushButton(QStringLiteral("Approve"), this);
    withdraw_ = new QPushButton(QStringLiteral("Withdraw"), this);
    for (QPushButton* button : {approve_, withdraw_}) {
        button->setFont(captionFont(font()));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    clear_ = new QToolButton(this);
    clear_->setAutoRaise(true);
    clear_->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill")));
    clear_->setToolTip(QStringLiteral("Clear the selection"));
    clear_->setAccessibleName(QStringLiteral("Clear the selection"));

    // The paths are gathered at the click, not when connecting, so the call covers the selection
    // of that moment.
    connect(approve_, &QPushButton::clicked, this, [this] { workspace_.setApproved(typedSelection(), true); });
    connect(withdraw_, &QPushButton::clicked, this, [this] { workspace_.setApproved(typedSelection(), false); });
    connect(clear_, &QToolButton::clicked, this, [this] { clearItemSelection(workspace_); });
    connect(&workspace, &Workspace::selectedItemPathsChanged, this, &SelectionBar::refresh);
    connect(&workspace, &Workspace::itemsChanged, this, &SelectionBar::refresh);
    refresh();
    remeasure();
}

// Approval is for typed items, so untyped ones are dropped here. Typed items that the filters hide
// stay in and are approved or withdrawn too.
QStringList SelectionBar::typedSelection() const
{
    QStringList paths;
    for (const ItemSummary& item : selectedItems(workspace_))
        if (item.itemType) paths.append(item.mdPath);
    return paths;
}

// An approved feature, an unapproved bug and an untyped item give 3 selected, 2 typed and 1
// unapproved.
void SelectionBar::refresh()
{
    qsizetype typed = 0;
    qsizetype unapproved = 0;
    for (const ItemSummary& item : selectedItems(workspace_)) {
        if (!item.itemType) continue;
        ++typed;
        if (!rows_.approvedPaths().contains(item.mdPath)) ++unapproved;
    }
    const SelectionBarState state = selectionBarState(workspace_.selectedItemPaths().size(), typed, unapproved);
    count_->setText(state.countText);
    approve_->setEnabled(state.approveEnabled);
    approve_->setToolTip(tooltipWithShortcut(state.approveHelp, windowShortcutNamed(window(), QStringLiteral("toggleApproval"))));
    withdraw_->setEnabled(state.withdrawEnabled);
    withdraw_->setToolTip(state.withdrawHelp);
}

void SelectionBar::showForm(int form)
{
    // The casts give the list a single element type, which the loop needs.
    for (QWidget* widget : {static_cast<QWidget*>(count_), static_cast<QWidget*>(approve_),
                            static_cast<QWidget*>(withdraw_), static_cast<QWidget*>(clear_)}) {
        // Both rows are asked because either may hold the widget. With the widgets out, the loops
        // below find only spacing and stretches, which takeAt hands over to be deleted; left in
        // place, they would pile up with each switch.
        top_->removeWidget(widget);
        bottom_->removeWidget(widget);
    }
    while (QLayoutItem* spacer = top_->takeAt(0)) delete spacer;
    while (QLayoutItem* spacer = bottom_->takeAt(0)) delete spacer;
    top_->addWidget(count_);
    top_->addSpacing(2);
    top_->addStretch(1);
    if (form == oneRow) {
        top_->addWidget(approve_);
        top_->addWidget(withdraw_);
        top_->addWidget(clear_);
    } else {
        top_->addWidget(clear_);
        bottom_->addWidget(approve_);
        bottom_->addWidget(withdraw_);
        bottom_->addStretch(1);
    }
}

void SelectionBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The tint goes down before the base class paints, so it can't cover what that draws.
    painter.fillRect(rect(), paletteColor(PaletteRole::accent, palette(), 0.1));
    FitSwitcher::paintEvent(event);
}

void SelectionBar::showEvent(QShowEvent* event)
{
    FitSwitcher::showEvent(event);
    // In its window now: the Approve help can name the window's key.
    refresh();
}

}  // namespace agendo::ui
