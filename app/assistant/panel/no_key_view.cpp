/*
 * Builds the key form and runs one save at a time. The Save button's state comes from refresh
 * alone, which combines saving_ with the field's text. saveKey copies the key, leaves the
 * interface thread for the store and the status read, and hands the outcome back to be shown.
 * saving_ spans that whole trip, and the view may be destroyed during it.
 */
#include "assistant/panel/no_key_view.h"

#include "agendo_core_wrappers.h"
#include "bridge/main_thread.h"
#include "kit/desktop_hooks.h"
#include "kit/row_widgets.h"
#include "model/assistant/assistant_model.h"
#include "model/blank_trim.h"
#include "model/serial_worker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace agendo::ui {

NoKeyView::NoKeyView(AssistantModel& assistant, QWidget* parent) : QWidget(parent), assistant_(assistant)
{
    setObjectName(QStringLiteral("noKeyView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* headline = new QLabel(QStringLiteral("Connect an AI model"), this);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    column->addWidget(headline);

    auto* why = new QLabel(QStringLiteral("The assistant talks to OpenRouter with your own API key, so you choose and "
                                          "pay for the model. Everything except the AI works without a key."),
                           this);
    why->setWordWrap(true);
    setTextRole(*why, PaletteRole::secondary);
    column->addWidget(why);

    // The page fills both places of %1, the target and the visible text, so the two can't differ.
    const QString page = QString::fromLatin1(keysPage);
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">Create a key at %1</a>").arg(page), this);
    link->setObjectName(QStringLiteral("createKeyLink"));
    link->setAccessibleName(QStringLiteral("Create a key at ") + page);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [](const QString& href) { openWebAddress(QUrl(href)); });
    column->addWidget(link);

    // This view owns the field, button and message as their Qt parent; the members are plain
    // pointers to them.
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("noKeyField"));
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(QStringLiteral("Paste your OpenRouter API key"));
    field_->setAccessibleName(QStringLiteral("Paste your OpenRouter API key"));
    column->addWidget(field_);

    auto* row = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("Save Key"), this);
    save_->setObjectName(QStringLiteral("saveKey"));
    save_->setAccessibleName(QStringLiteral("Save Key"));
    save_->setAutoDefault(false);
    row->addWidget(save_);
    row->addStretch(1);
    column->addLayout(row);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("saveKeyMessage"));
    message_->setWordWrap(true);
    message_->setFont(scaledFont(*message_, captionScale));
    setTextRole(*message_, PaletteRole::red);
    // Hidden until a save fails, so it takes no room in the column.
    message_->hide();
    column->addWidget(message_);
    column->addStretch(1);

    connect(field_, &QLineEdit::textChanged, this, &NoKeyView::refresh);
    connect(save_, &QPushButton::clicked, this, &NoKeyView::saveKey);
    // The field starts empty without a textChanged signal, so this call is what disables Save at
    // first.
    refresh();
}

// A key of blanks alone counts as none. Call this after each change to saving_; changes to the
// text arrive by signal.
void NoKeyView::refresh()
{
    save_->setEnabled(!saving_ && !trimmedOfBlanks(field_->text()).isEmpty());
}

void NoKeyView::saveKey()
{
    // Set before the work starts, so the button is disabled before another click can be handled.
    saving_ = true;
    refresh();
    // The core trims the key; the status is read after the save, on the same worker.
    QThreadPool::globalInstance()->start([self = QPointer<NoKeyView>(this), key = field_->text()] {
        auto job = [&key] {
            saveApiKey(key);
            return apiKeyStatus();
        };
        // attempt runs while this capture is being made, so still on the worker and while key is
        // alive; only its outcome travels on to the view.
        postToMainThread(self, [outcome = attempt(job)](NoKeyView& view) {
            view.saving_ = false;
            view.message_->setText(outcome.error);
            view.message_->setVisible(!outcome.ok());
            // After a failure the key stays in the field for another try. The text doesn't change
            // then, so the refresh below is what enables Save again.
            if (outcome.ok()) view.field_->clear();
            view.refresh();
            emit view.saveFinished();
            // Last: with a key the panel replaces this view.
            if (outcome.ok()) view.assistant_.setKeyStatus(*outcome.value);
        });
    });
}

}  // namespace agendo::ui
