// The coloured chip of a status word, shown by the item header and the item list.
#pragma once

#include "kit/palette_roles.h"

#include <QString>
#include <QWidget>

namespace agendo::ui {

// The colour of a status word, by exact comparison of the whole word (so
// "Done" is not "done"); words outside the vocabulary take the secondary colour.
PaletteRole statusColorRole(const QString& status);
QColor statusColor(const QString& status, const QPalette& palette);

// The caption font: smaller than `font`.
QFont captionFont(const QFont& font);
// The caption font with medium weight, as the chips use it.
QFont chipFont(const QFont& font);

class StatusChip : public QWidget {
    Q_OBJECT

public:
    explicit StatusChip(const QString& status = {}, QWidget* parent = nullptr);

    const QString& status() const { return status_; }
    void setStatus(const QString& status);

    // The chip of `status` painted into `rect`'s left part: for list rows that draw rather than host widgets.
    // On a selected row's highlight it stands on the text background, as it does elsewhere: the tint
    // alone would vanish on the accent colour.
    static void paint(QPainter& painter, const QRect& rect, const QString& status, const QFont& font, const QPalette& palette,
                      bool onSelection = false);
    static QSize sizeFor(const QString& status, const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString status_;
};

}  // namespace agendo::ui
