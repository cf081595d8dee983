/*
 * Edits a toolbar arrangement as a list of rows, each holding an item's identifier and a tick. A
 * layout is turned into rows by display(), and the rows are turned back into a layout by chosen(),
 * so the list itself is the only state of the order while the dialog is open. Whether the toolbar
 * is visible has no control here and is carried through in visible_.
 */
#include "window/customize_toolbar_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

QPushButton* button(const QString& title, QWidget* parent)
{
    auto* push = new QPushButton(title, parent);
    push->setAccessibleName(title);
    return push;
}

}  // namespace

CustomizeToolbarDialog::CustomizeToolbarDialog(QWidget* parent, const ToolbarLayout& layout)
    : QDialog(parent), list_(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    setWindowModality(Qt::WindowModal);
    list_->setAccessibleName(QStringLiteral("Toolbar Items"));
    list_->setDragDropMode(QAbstractItemView::InternalMove);

    QPushButton* up = button(QStringLiteral("Move Up"), this);
    QPushButton* down = button(QStringLiteral("Move Down"), this);
    QPushButton* defaults = button(QStringLiteral("Restore Defaults"), this);
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    // Only the rows go back to the defaults; visible_ is passed in again, so a hidden toolbar
    // stays hidden. The caller sees nothing of it until OK.
    connect(defaults, &QPushButton::clicked, this,
            [this] { display(ToolbarLayout{ToolbarItems::defaults(), visible_}); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch(1);
    side->addWidget(defaults);
    auto* rows = new QHBoxLayout;
    rows->addWidget(list_, 1);
    rows->addLayout(side);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(new QLabel(QStringLiteral("Tick the items to show; drag or move them into order."), this));
    layoutBox->addLayout(rows, 1);
    layoutBox->addWidget(buttons);
    resize(420, 520);
    display(layout);
}

void CustomizeToolbarDialog::display(const ToolbarLayout& layout)
{
    visible_ = layout.visible;
    list_->clear();
    // Spaces and separators may stand more than once: what is shown, then what is left of the allowed ones.
    QStringList unused = ToolbarItems::allowed();
    auto addRow = [this](const QString& identifier, bool ticked) {
        auto* row = new QListWidgetItem(ToolbarItems::paletteLabel(identifier), list_);
        row->setData(Qt::UserRole, identifier);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // Rows refuse drops onto themselves, so a dragged row lands between two others instead of
        // replacing the one beneath it.
        row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
        row->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    };
    for (const QString& identifier : layout.items) {
        addRow(identifier, true);
        // Takes out one occurrence, not all: if a separator is allowed three times and shown
        // twice, one unticked separator row is left to add.
        unused.removeOne(identifier);
    }
    for (const QString& identifier : unused) addRow(identifier, false);
    list_->setCurrentRow(0);
}

ToolbarLayout CustomizeToolbarDialog::chosen() const
{
    ToolbarLayout layout{{}, visible_};
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* row = list_->item(i);
        // The order comes from the rows as they stand after drags and moves; unticked rows are
        // left out wherever they are.
        if (row->checkState() == Qt::Checked) layout.items.append(row->data(Qt::UserRole).toString());
    }
    return layout;
}

void CustomizeToolbarDialog::moveCurrent(int step)
{
    const int from = list_->currentRow();
    const int to = from + step;
    // With no current row, from is -1, and a step of 1 would give 0, a valid target; hence from is
    // tested as well.
    if (from < 0 || to < 0 || to >= list_->count()) return;
    // takeItem hands the row over and insertItem gives it back to the list, tick and identifier
    // intact. The target needs no correction for the gap: moving A down in A, B, C leaves B, C,
    // and inserting at 1 gives B, A, C.
    QListWidgetItem* row = list_->takeItem(from);
    list_->insertItem(to, row);
    list_->setCurrentRow(to);
}

std::optional<ToolbarLayout> CustomizeToolbarDialog::ask(QWidget* parent, const ToolbarLayout& layout)
{
    CustomizeToolbarDialog dialog(parent, layout);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

}  // namespace agendo::ui
