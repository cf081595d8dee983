/*
 * Shows a progress state as tinted text followed by a symbol. set() does all the updating and the
 * constructor ends by calling it, so a new label and a changed one go through the same steps.
 */
#include "views/item/progress_label.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "views/item/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>

namespace agendo::ui {

ProgressLabel::ProgressLabel(const QString& text, bool done, bool compact, QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), label_(new QLabel(this))
{
    setObjectName(QStringLiteral("progressLabel"));
    // Set before the first set(), which takes the symbol's size from this font.
    const QFont caption = captionFont(font());
    setFont(caption);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(label_);
    row->addWidget(symbol_);
    // The text is shown literally, even where it looks like markup.
    label_->setTextFormat(Qt::PlainText);
    set(text, done, compact);
}

QString ProgressLabel::symbolName(bool done)
{
    return done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed");
}

void ProgressLabel::set(const QString& text, bool done, bool compact)
{
    text_ = text;
    done_ = done;
    compact_ = compact;
    const QColor color = paletteColor(done ? PaletteRole::green : PaletteRole::secondary, palette());
    const int side = QFontMetrics(font()).height();
    // The colour is painted into the pixmap, so a later palette change shows only after the next
    // set().
    symbol_->setPixmap(tintedPixmap(symbolIcon(symbolName(done)), QSize(side, side), devicePixelRatioF(), color));
    label_->setText(text);
    QPalette tinted = label_->palette();
    tinted.setColor(QPalette::WindowText, color);
    label_->setPalette(tinted);
    // The compact form hides only the text; the accessible name still carries it.
    label_->setVisible(!compact);
    setAccessibleName(text);
    updateGeometry();
}

}  // namespace agendo::ui
