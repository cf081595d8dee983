/*
 * Builds a small form with two prefilled fields and ends as accepted or rejected, leaving the
 * caller to read the fields. A separate static check decides whether clipboard text can serve as
 * the address.
 */
#include "editor/link_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace agendo::ui {

namespace {

QLineEdit* field(const QString& name, const QString& placeholder, const QString& value, QWidget* parent)
{
    auto* edit = new QLineEdit(value, parent);
    edit->setAccessibleName(name);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(300);
    return edit;
}

}  // namespace

// The fields are created before the body runs, so labels and layout can refer to them. Focus goes
// to the text field when no text was given, otherwise to the address.
LinkDialog::LinkDialog(const QString& text, const QString& url, QWidget* parent)
    : QDialog(parent),
      textField_(field(QStringLiteral("Text"), QStringLiteral("Link text"), text, this)),
      urlField_(field(QStringLiteral("URL"), QStringLiteral("https://example.com"), url, this))
{
    setWindowTitle(QStringLiteral("Insert Link"));
    // Blocks input to the parent window only, not to the whole application.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(QStringLiteral("Insert Link"), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto* textLabel = new QLabel(QStringLiteral("Text"), this);
    textLabel->setBuddy(textField_);
    layout->addWidget(textLabel);
    layout->addWidget(textField_);
    auto* urlLabel = new QLabel(QStringLiteral("URL"), this);
    urlLabel->setBuddy(urlField_);
    layout->addWidget(urlLabel);
    layout->addWidget(urlField_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* insert = buttons->addButton(QStringLiteral("Insert"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Return pressed in either field triggers Insert.
    insert->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    (text.isEmpty() ? textField_ : urlField_)->setFocus();
}

QString LinkDialog::proposedUrl(const QString& clipboardText)
{
    static const QRegularExpression address(QStringLiteral("^(https?://|mailto:|#|\\./|\\.\\./)\\S+$"));
    const QString trimmed = clipboardText.trimmed();
    return address.match(trimmed).hasMatch() ? trimmed : QString();
}

}  // namespace agendo::ui
