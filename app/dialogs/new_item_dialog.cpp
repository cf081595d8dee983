/*
 * Asks for a title and, unless exactly one type is allowed, for a type from a pop-up. The pop-up's
 * rows follow allowed_, so a row number is also an index into that list, both when preselecting
 * and when reading the answer. choice() works from the controls as they stand.
 */
#include "dialogs/new_item_dialog.h"

#include "model/blank_trim.h"
#include "model/creation_prompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace agendo::ui {

NewItemDialog::NewItemDialog(const NewItemPrompt& prompt, QWidget* parent)
    : AccessoryDialog(newItemMessage(prompt.allowed), newItemInformativeText(prompt.target), QStringLiteral("Create"),
                      parent),
      allowed_(prompt.allowed),
      titleField_(new QLineEdit(this))
{
    titleField_->setObjectName(QStringLiteral("newItemTitle"));
    titleField_->setAccessibleName(QStringLiteral("newItemTitle"));
    titleField_->setFixedWidth(320);
    titleField_->setPlaceholderText(newItemTitlePlaceholder(allowed_));
    accessory()->addWidget(titleField_, 0, Qt::AlignLeading);
    if (allowed_.size() != 1) {
        typePopUp_ = new QComboBox(this);
        for (ItemType type : allowed_) typePopUp_->addItem(itemTypeDisplayName(type));
        if (prompt.preferred) {
            // A preferred type that isn't allowed gives -1, and the pop-up stays on its first row.
            const qsizetype preferred = allowed_.indexOf(*prompt.preferred);
            if (preferred >= 0) typePopUp_->setCurrentIndex(int(preferred));
        }
        accessory()->addWidget(typePopUp_, 0, Qt::AlignLeading);
    }
    titleField_->setFocus();
}

std::optional<NewItemChoice> NewItemDialog::choice() const
{
    const QString title = trimmedOfBlanks(titleField_->text());
    if (title.isEmpty() || allowed_.isEmpty()) return std::nullopt;
    // Without a pop-up the one allowed type is at index 0. A pop-up with no selected row reports
    // -1, which max() raises to 0.
    const qsizetype index = typePopUp_ ? std::max(0, typePopUp_->currentIndex()) : 0;
    return NewItemChoice{title, allowed_.value(index, allowed_.first())};
}

}  // namespace agendo::ui
