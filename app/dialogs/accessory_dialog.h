// A modal question in the shape all workspace dialogs share: a bold message,
// an informative text, an accessory of controls below, and a button that
// accepts beside "Cancel".
#pragma once

#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace agendo::ui {

class AccessoryDialog : public QDialog {
    Q_OBJECT

public:
    AccessoryDialog(const QString& message, const QString& informativeText, const QString& acceptLabel,
                    QWidget* parent);

    QPushButton* acceptButton() const { return acceptButton_; }

protected:
    // The layout the controls go into, stacked; it spans the dialog's width, so a
    // control added without an alignment (wrapped text) takes the whole width.
    QVBoxLayout* accessory() const { return accessory_; }

private:
    QVBoxLayout* accessory_;
    QPushButton* acceptButton_;
};

}  // namespace agendo::ui
