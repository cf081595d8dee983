/*
 * Draws the panel's top row and keeps it in step with AssistantModel. Clicks go to the model, and
 * the widgets change only when its signals come back, so they show its state and not the click.
 * The web switch refreshes itself. The header splits its updates in two: refreshModel for the
 * label and its explanation, refresh for the cost and the New button.
 */
#include "assistant/panel/panel_header.h"

#include "agendo_core_wrappers.h"
#include "icons/symbol_icons.h"
#include "kit/row_widgets.h"
#include "model/app_settings.h"
#include "model/assistant/assistant_model.h"
#include "model/workspace.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace agendo::ui {

// Four decimals keep small sums visible: 0.01234 gives "$0.0123", while 0.00004 still shows as
// "$0.0000".
QString costText(double dollars)
{
    return QString::asprintf("$%.4f", dollars);
}

WebAccessSwitch::WebAccessSwitch(AssistantModel& assistant, QWidget* parent)
    : QToolButton(parent), assistant_(assistant)
{
    installAccessibleValues();
    setObjectName(QStringLiteral("webToggle"));
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, &assistant, &AssistantModel::toggleWebAccess);
    connect(&assistant, &AssistantModel::webAccessChanged, this, &WebAccessSwitch::refresh);
    // Signals report only changes, so the first icon, tooltip and name are set here.
    refresh();
}

// Read from the model at each call, so it needs no copy that could fall behind.
QString WebAccessSwitch::accessibleValue() const
{
    return assistant_.webAccess() ? QStringLiteral("on") : QStringLiteral("off");
}

QStringList WebAccessSwitch::accessibleActions() const
{
    return {QAccessibleActionInterface::pressAction()};
}

// The name is ignored because pressing is the only action offered. click() takes the same path as
// the mouse and does nothing while the button is disabled.
void WebAccessSwitch::doAccessibleAction(const QString&)
{
    click();
}

// Rebuilds everything that depends on the state: icon, tooltip and accessible name. The switch
// isn't checkable, so these carry the difference between on and off.
void WebAccessSwitch::refresh()
{
    const bool on = assistant_.webAccess();
    const QSize size = iconSize();
    const qreal ratio = devicePixelRatioF();
    if (on) {
        setIcon(QIcon(tintedPixmap(symbolIcon(QStringLiteral("globe")), size, ratio,
                                   paletteColor(PaletteRole::accent, palette()))));
    } else {
        // The globe crossed out by a diagonal line.
        const QColor secondary = paletteColor(PaletteRole::secondary, palette());
        // Both pixmaps share one size, pixel ratio and colour, so the line drawn at 0, 0 covers
        // the globe exactly.
        QPixmap off = tintedPixmap(symbolIcon(QStringLiteral("globe.badge.chevron.backward")), size, ratio, secondary);
        QPainter painter(&off);
        painter.drawPixmap(0, 0, tintedPixmap(symbolIcon(QStringLiteral("line.diagonal")), size, ratio, secondary));
        // Painting must end before the pixmap is handed to the icon below.
        painter.end();
        setIcon(QIcon(off));
    }
    setToolTip(on ? QStringLiteral("Web access is on: the assistant can search the web. Click to turn it off.")
                  : QStringLiteral("Web access is off. Click to turn it on."));
    setAccessibleName(on ? QStringLiteral("Web access on") : QStringLiteral("Web access off"));
    // Comes last, so a screen reader that asks in response finds the new name and value.
    announceValueChange(this);
}

PanelHeader::PanelHeader(AssistantModel& assistant, QWidget* parent) : QWidget(parent), assistant_(assistant)
{
    setObjectName(QStringLiteral("assistantHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);

    auto* icon = new QLabel(this);
    // The icon's side follows the font's height, so it grows with larger text.
    const int side = fontMetrics().height();
    icon->setPixmap(tintedPixmap(symbolIcon(QStringLiteral("sparkles")), QSize(side, side), devicePixelRatioF(),
                                 paletteColor(PaletteRole::orange, palette())));
    row->addWidget(icon);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("modelHeader"));
    // Keeps a label containing tags or entities from being drawn as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setFont(scaledFont(*label_, captionScale));
    // Room for two wrapped lines and 2 pixels more: a line spacing of 15 gives 32. Longer text is
    // cut off instead of making the header taller.
    label_->setMaximumHeight(label_->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(label_, 1);
    row->addSpacing(4);

    cost_ = new QLabel(this);
    cost_->setObjectName(QStringLiteral("assistantCost"));
    // Digits of equal width keep the text from shifting as the cost changes. Only the size is
    // taken from the caption font, so the cost matches the model label.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(scaledFont(*cost_, captionScale).pointSizeF());
    cost_->setFont(digits);
    setTextRole(*cost_, PaletteRole::secondary);
    cost_->setToolTip(QStringLiteral("The conversation's running cost on OpenRouter"));
    cost_->setAccessibleDescription(cost_->toolTip());
    row->addWidget(cost_);

    web_ = new WebAccessSwitch(assistant, this);
    row->addWidget(web_);

    new_ = new QToolButton(this);
    new_->setObjectName(QStringLiteral("newConversation"));
    new_->setAutoRaise(true);
    new_->setIcon(symbolIcon(QStringLiteral("square.and.pencil")));
    new_->setToolTip(QStringLiteral("New conversation (picks the model again)"));
    new_->setAccessibleName(new_->toolTip());
    connect(new_, &QToolButton::clicked, &assistant, &AssistantModel::newConversation);
    row->addWidget(new_);

    connect(&assistant, &AssistantModel::headerChanged, this, &PanelHeader::refreshModel);
    // The tooltip depends on the settings as well as the conversation, so a settings change must
    // refresh it too.
    connect(&assistant.workspace().settings(), &AppSettings::aiSettingsChanged, this, &PanelHeader::refreshModel);
    connect(&assistant, &AssistantModel::costChanged, this, &PanelHeader::refresh);
    connect(&assistant, &AssistantModel::isRunningChanged, this, &PanelHeader::refresh);
    // Both halves are filled once by hand, since no signal has come yet.
    refreshModel();
    refresh();
}

// Without a header from the model, the tooltip explains the automatic choice instead.
void PanelHeader::refreshModel()
{
    label_->setText(assistant_.headerLabel());
    label_->setAccessibleName(assistant_.headerLabel());
    // The explanation names the saved weights.
    label_->setToolTip(assistant_.header() ? assistant_.header()->explanation : autoModelExplanation());
}

// Serves both the cost and the running signal, and sets everything on either one.
void PanelHeader::refresh()
{
    cost_->setText(costText(assistant_.cost()));
    cost_->setAccessibleName(cost_->text());
    // A new conversation can't be started from here during a run; the running signal enables the
    // button again.
    new_->setEnabled(!assistant_.isRunning());
}

}  // namespace agendo::ui
