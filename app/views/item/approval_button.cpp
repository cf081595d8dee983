/*
 * Draws the approval state as a button with an icon, a word and a tinted capsule, and runs a given
 * function when it is clicked. A click changes nothing here: the owner must call setApproved() for
 * the new state to show. The constructor, the setters and showEvent() all go through refresh(),
 * which derives the whole look from the two flags.
 */
#include "views/item/approval_button.h"

#include "icons/symbol_icons.h"
#include "kit/palette_roles.h"
#include "kit/view_texts.h"
#include "views/item/capsule_style.h"
#include "views/item/status_chip.h"


namespace agendo::ui {

ApprovalButton::ApprovalButton(bool approved, bool compact, std::function<void()> toggle, QWidget* parent)
    : QToolButton(parent), approved_(approved), compact_(compact), toggle_(std::move(toggle))
{
    setObjectName(QStringLiteral("approvalButton"));
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Set before refresh(), which takes the icon size from this font.
    setFont(chipFont(font()));
    connect(this, &QToolButton::clicked, this, [this] {
        // An empty function is allowed; the click then does nothing.
        if (toggle_) toggle_();
    });
    refresh();
}

void ApprovalButton::setApproved(bool approved)
{
    // An unchanged value skips the work of tinting the icon and building the texts again.
    if (approved_ == approved) return;
    approved_ = approved;
    refresh();
}

void ApprovalButton::setCompact(bool compact)
{
    if (compact_ == compact) return;
    compact_ = compact;
    refresh();
}

QString ApprovalButton::helpText(bool approved, const QKeySequence& keys)
{
    // The key hint ends the sentence, before its full stop.
    return tooltipWithShortcut(approved ? QStringLiteral("Approved for implementation. Click to withdraw approval (⌥⌘A)")
                                        : QStringLiteral("Not approved: agents won't implement it. Click to approve (⌥⌘A)"),
                               keys) +
           QLatin1Char('.');
}

void ApprovalButton::showEvent(QShowEvent* event)
{
    // In its window now: the tooltip can name the window's key.
    refresh();
    QToolButton::showEvent(event);
}

void ApprovalButton::refresh()
{
    const QColor color = paletteColor(approved_ ? PaletteRole::green : PaletteRole::orange, palette());
    const QFont font = QWidget::font();
    const QString symbol = approved_ ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("hand.raised.fill");
    // The icon is as tall as a line of text. At a height of 16 it is 16 by 16, and the capsule's
    // radius below becomes (16 + 4) / 2 = 10.
    const int iconSize = QFontMetrics(font).height();
    setIcon(QIcon(tintedPixmap(symbolIcon(symbol), QSize(iconSize, iconSize), devicePixelRatioF(), color)));
    setIconSize(QSize(iconSize, iconSize));
    setText(approved_ ? QStringLiteral("approved") : QStringLiteral("not approved"));
    setToolButtonStyle(compact_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setAccessibleName(approved_ ? QStringLiteral("Approved") : QStringLiteral("Not approved"));
    setToolTip(helpText(approved_, windowShortcutNamed(window(), QStringLiteral("toggleApproval"))));
    // Setting a style sheet re-polishes and re-sends font and palette changes: only when it differs.
    const QString sheet = capsuleStyleSheet(color, 0.16, 2, (iconSize + 4) / 2);
    if (styleSheet() != sheet) setStyleSheet(sheet);
}

}  // namespace agendo::ui
