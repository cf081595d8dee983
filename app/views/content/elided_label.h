// One line of text cut at its tail with "…" when the row gives it less than
// its width; it asks for `ideal` points and accepts down to `minimum`.
#pragma once

#include <QWidget>

namespace agendo::ui {

class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, int minimum, int ideal, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int minimum_;
    int ideal_;
};

}  // namespace agendo::ui
