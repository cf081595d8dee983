/*
 * Turns an error into a transcript row in two steps. errorRowControls reads the optional error
 * data and decides, without touching a widget, which controls apply; the constructor then builds
 * the tinted box with the message and adds just those. The row keeps no state of its own: Retry
 * follows the model's running signal, and the other two controls call out when used.
 */
#include "assistant/panel/error_entry_view.h"

#include "assistant/panel/inline_markdown.h"
#include "kit/desktop_hooks.h"
#include "kit/row_widgets.h"
#include "model/assistant/assistant_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace agendo::ui {

// With no error data the defaults stand, so the row shows its message alone.
ErrorRowControls errorRowControls(const std::optional<AiErrorInfo>& error)
{
    ErrorRowControls controls;
    if (!error) return controls;
    controls.retry = error->retryable;
    controls.openSettings = error->kind == AiErrorKind::keyRejected || error->kind == AiErrorKind::noKey;
    // Strict parsing leaves a malformed address invalid instead of repairing it, and isWebLink
    // then turns it down. linkTitle is set together with link, and the view tests the title to
    // know whether there is a link.
    const QUrl link(error->link, QUrl::StrictMode);
    if (!error->link.isEmpty() && isWebLink(link)) {
        controls.link = link;
        controls.linkTitle = error->kind == AiErrorKind::outOfCredit ? QStringLiteral("Add credits on OpenRouter")
                                                                      : QStringLiteral("OpenRouter keys");
    }
    return controls;
}

namespace {

QPushButton* smallButton(const QString& title, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(title);
    button->setFont(scaledFont(*button, captionScale));
    // Inside a dialog an auto-default button could be pressed by Enter typed elsewhere.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

ErrorEntryView::ErrorEntryView(const QString& text, const std::optional<AiErrorInfo>& error, AssistantModel& assistant,
                               std::function<void()> showSettings, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorRow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new TintedBox(PaletteRole::red, 0.08, this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* message = new QLabel(text, box);
    message->setObjectName(QStringLiteral("errorMessage"));
    // The label would otherwise guess the format, and a message holding tags would be drawn as
    // markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addLayout(symbolRow(QStringLiteral("exclamationmark.triangle.fill"), message, PaletteRole::red));

    const ErrorRowControls controls = errorRowControls(error);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (controls.retry) {
        QPushButton* retry = smallButton(QStringLiteral("Retry"), "retryRun", box);
        // The signal reports later changes only, so the state at creation has to be read here. The
        // button is the connection's context, which ends the connection when the button goes.
        retry->setEnabled(!assistant.isRunning());
        connect(&assistant, &AssistantModel::isRunningChanged, retry,
                [retry](bool running) { retry->setEnabled(!running); });
        connect(retry, &QPushButton::clicked, &assistant, &AssistantModel::retry);
        row->addWidget(retry);
    }
    if (controls.openSettings) {
        QPushButton* settings = smallButton(QStringLiteral("Open Settings"), "openSettings", box);
        connect(settings, &QPushButton::clicked, this, std::move(showSettings));
        row->addWidget(settings);
    }
    if (!controls.linkTitle.isEmpty()) {
        auto* link = new QLabel(box);
        link->setObjectName(QStringLiteral("errorLink"));
        link->setAccessibleName(controls.linkTitle);
        link->setFont(scaledFont(*link, captionScale));
        // Both values go into one arg call: a percent escape in the address, such as %20, would be
        // taken for a placeholder by a second, chained call. Escaping turns & into &amp; and keeps
        // quotes from ending the attribute.
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(controls.link.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                               controls.linkTitle.toHtmlEscaped()));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(link, &QLabel::linkActivated, this, [](const QString& href) { openWebAddress(QUrl(href)); });
        row->addWidget(link);
    }
    // The layout has no owner until the column takes it, so an unused one is deleted by hand.
    if (row->count() == 0) {
        delete row;
        return;
    }
    row->addStretch(1);
    column->addLayout(row);
}

}  // namespace agendo::ui
