// The Insert Link dialog: the link's text and address, proposed from the selection and from an
// address on the clipboard. It only asks; the editor inserts the link when it is accepted.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace agendo::ui {

class LinkDialog : public QDialog {
    Q_OBJECT
public:
    LinkDialog(const QString& text, const QString& url, QWidget* parent);

    QLineEdit* textField() const { return textField_; }
    QLineEdit* urlField() const { return urlField_; }

    // The clipboard's text, trimmed, when it is a web, mail, anchor or relative address.
    static QString proposedUrl(const QString& clipboardText);

private:
    QLineEdit* textField_;
    QLineEdit* urlField_;
};

}  // namespace agendo::ui
