// Small pieces the transcript's rows are built from: a rounded box filled
// with a tint, an icon beside a label, and a one-line label that elides the
// middle of a long text.
#pragma once

#include "kit/palette_roles.h"

#include <QLabel>
#include <QWidget>

class QHBoxLayout;

namespace agendo::ui {

class TintedBox : public QWidget {
public:
    TintedBox(PaletteRole role, double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaletteRole role_;
    double opacity_;
};

class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString full_;
};

// A label in `role`'s colour, with the symbol's icon in the same colour before it.
QHBoxLayout* symbolRow(const QString& symbol, QLabel* label, PaletteRole role);
inline constexpr double captionScale = 0.85;
// A font `factor` times the widget's own.
QFont scaledFont(const QWidget& widget, double factor);
void setTextRole(QWidget& widget, PaletteRole role);

}  // namespace agendo::ui
