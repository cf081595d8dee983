/*
 * Builds the message box and keeps it in step with the assistant model in both directions. Typed
 * text goes to the model's draft, and a changed draft comes back through showText() and refresh().
 * The button, Return and Ctrl+Return all end in the model's send(), and the two round buttons swap
 * places as the running state changes.
 */
#include "assistant/composer/composer.h"

#include "assistant/composer/composer_text_edit.h"
#include "icons/symbol_icons.h"
#include "kit/row_widgets.h"
#include "model/assistant/assistant_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace agendo::ui {
namespace {

QToolButton* roundButton(const char* symbol, const QString& tooltip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(symbolIcon(QString::fromLatin1(symbol)));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

}  // namespace

Composer::Composer(AssistantModel& assistant, QWidget* parent) : QWidget(parent), assistant_(assistant)
{
    setObjectName(QStringLiteral("composerBox"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("Custom instructions"), this);
    caption->setObjectName(QStringLiteral("customInstructionsCaption"));
    caption->setFont(scaledFont(*caption, captionScale));
    setTextRole(*caption, PaletteRole::secondary);
    column->addWidget(caption);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    text_ = new ComposerTextEdit(this);
    // The draft is shown before textChanged is connected below, so filling the box here writes
    // nothing back to the model.
    text_->showText(assistant.draft());
    row->addWidget(text_, 1, Qt::AlignBottom);
    send_ = roundButton("arrow.up.circle.fill",
                        QStringLiteral("Send (Ctrl+Return). Return also sends; Shift+Return for a new line."),
                        "sendMessage", this);
    stop_ = roundButton("stop.circle.fill", QStringLiteral("Stop"), "stopRun", this);
    row->addWidget(send_, 0, Qt::AlignBottom);
    row->addWidget(stop_, 0, Qt::AlignBottom);
    column->addLayout(row);

    connect(send_, &QToolButton::clicked, &assistant, &AssistantModel::send);
    connect(stop_, &QToolButton::clicked, &assistant, &AssistantModel::stop);
    // Return asks while a run goes on too; only an idle model sends.
    connect(text_, &ComposerTextEdit::sendRequested, this, [this] {
        if (!assistant_.isRunning()) assistant_.send();
    });
    auto* sendKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Fires only while the focus is on the composer or a widget inside it.
    sendKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sendKey, &QShortcut::activated, this, [this] {
        // During a run Send is hidden but stays enabled when the draft has text, so the running
        // state is tested on its own.
        if (!assistant_.isRunning() && send_->isEnabled()) send_->click();
    });
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { assistant_.setDraft(text_->toPlainText()); });
    // When this signal answers a keystroke, showText() finds equal text and returns, which ends
    // the round trip between box and model.
    connect(&assistant, &AssistantModel::draftChanged, this, [this](const QString& draft) {
        text_->showText(draft);
        refresh();
    });
    connect(&assistant, &AssistantModel::isRunningChanged, this, &Composer::refresh);
    refresh();
}

void Composer::setBoxHeight(double height)
{
    // Widget heights are whole numbers, so 119.5 becomes 120. The caption and margins come on top
    // of this height.
    text_->setFixedHeight(static_cast<int>(std::lround(height)));
}

void Composer::refresh()
{
    const bool running = assistant_.isRunning();
    send_->setVisible(!running);
    stop_->setVisible(running);
    // A draft of only spaces or line breaks trims to nothing and leaves Send disabled.
    send_->setEnabled(!assistant_.draft().trimmed().isEmpty());
}

}  // namespace agendo::ui
