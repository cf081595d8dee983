#include "dialogs/accessory_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace agendo::ui {

AccessoryDialog::AccessoryDialog(const QString& message, const QString& informativeText, const QString& acceptLabel,
                                 QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(message);
    auto* layout = new QVBoxLayout(this);
    auto* messageLabel = new QLabel(message, this);
    QFont bold = messageLabel->font();
    bold.setBold(true);
    messageLabel->setFont(bold);
    layout->addWidget(messageLabel);
    auto* informativeLabel = new QLabel(informativeText, this);
    informativeLabel->setWordWrap(true);
    layout->addWidget(informativeLabel);

    accessory_ = new QVBoxLayout;
    layout->addLayout(accessory_);

    auto* buttons = new QDialogButtonBox(this);
    acceptButton_ = buttons->addButton(acceptLabel, QDialogButtonBox::AcceptRole);
    acceptButton_->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // As tall as the wrapped texts need, also after one of them changes: a window
    // keeps its size when its contents grow unless its layout fixes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace agendo::ui
