/*
 * Puts one text field, filled with the prompt's initial text and focused, into the accessory
 * dialog; the caller reads the answer from field().
 */
#include "dialogs/text_prompt_dialog.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace agendo::ui {

TextPromptDialog::TextPromptDialog(const TextPrompt& prompt, QWidget* parent)
    : AccessoryDialog(prompt.title, prompt.message, QStringLiteral("OK"), parent),
      field_(new QLineEdit(prompt.initialText, this))
{
    field_->setFixedSize(320, 24);
    accessory()->addWidget(field_, 0, Qt::AlignLeading);
    field_->setFocus();
}

}  // namespace agendo::ui
