/*
 * Lays out a symbol, caption, action button and hide button in a row on a tinted background, and
 * passes both clicks on as signals without acting on them. Subclasses supply the texts through
 * setTexts and the wanted visibility through setShown, which is remembered in shown_ and applied
 * again when the parent changes. Colours come from the widget's palette, so a palette change
 * redraws the symbol.
 */
#include "views/folders/sidebar_banner.h"

#include "icons/symbol_icons.h"
#include "views/item/status_chip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace agendo::ui {
namespace {

constexpr int spacing = 6;
constexpr int horizontalInset = 10;
constexpr int verticalInset = 5;
constexpr int minimumGap = 4;

}  // namespace

// The children are made without a parent; adding them to the layout installed on this widget makes
// the banner their owner.
SidebarBanner::SidebarBanner(const Look& look, const QString& hideHelp, QWidget* parent)
    : QWidget(parent),
      look_(look),
      symbol_(new QLabel),
      caption_(new QLabel),
      action_(new QPushButton),
      hide_(new QToolButton)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    layout->setSpacing(spacing);
    caption_->setFont(captionFont(font()));
    caption_->setWordWrap(true);
    // Measured with the caption font, so the font has to be set first.
    caption_->setMaximumHeight(2 * caption_->fontMetrics().lineSpacing());
    caption_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    action_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    action_->setFont(captionFont(font()));
    hide_->setAutoRaise(true);
    hide_->setIcon(symbolIcon(QStringLiteral("xmark")));
    hide_->setIconSize(QSize(10, 10));
    hide_->setToolTip(hideHelp);
    hide_->setAccessibleName(QStringLiteral("Hide"));
    layout->addWidget(symbol_);
    layout->addWidget(caption_, 1);
    layout->addSpacing(minimumGap);
    layout->addWidget(action_);
    layout->addWidget(hide_);
    connect(action_, &QPushButton::clicked, this, &SidebarBanner::actionClicked);
    connect(hide_, &QToolButton::clicked, this, &SidebarBanner::hideClicked);
    updateSymbol();
}

void SidebarBanner::setTexts(const QString& caption, const QString& action, const QString& actionHelp)
{
    caption_->setText(caption);
    caption_->setAccessibleName(caption);
    action_->setText(action);
    action_->setAccessibleName(action);
    action_->setToolTip(actionHelp);
    action_->setAccessibleDescription(actionHelp);
}

void SidebarBanner::setShown(bool shown)
{
    shown_ = shown;
    applyShown();
}

// A widget without a parent is a window, and setVisible(true) would open it on the desktop. Such a
// banner can only be hidden here; a wanted show waits in shown_ until changeEvent sees a parent.
void SidebarBanner::applyShown()
{
    if (!isWindow()) setVisible(shown_);
    else if (!shown_) hide();
}

void SidebarBanner::updateSymbol()
{
    const int side = caption_->fontMetrics().height();
    symbol_->setPixmap(tintedPixmap(symbolIcon(look_.symbol), QSize(side, side), devicePixelRatioF(),
                                    paletteColor(look_.symbolColor, palette())));
}

void SidebarBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteColor(look_.tint, palette(), look_.tintOpacity));
}

void SidebarBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The pixmap has its colour baked in and must be made anew, while paintEvent reads the palette
    // at each paint.
    if (event->type() == QEvent::PaletteChange) updateSymbol();
    if (event->type() == QEvent::ParentChange) applyShown();
}

}  // namespace agendo::ui
