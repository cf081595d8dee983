/*
 * Shows one transcript entry with a widget chosen by its kind and later refreshes that widget in
 * place. The constructor leaves the widget to refresh in body_, and showEntry() casts it back
 * according to kind_, so the two switches must agree on the type for each kind.
 */
#include "assistant/panel/entry_view.h"

#include "model/assistant/assistant_model.h"

#include "assistant/panel/error_entry_view.h"
#include "assistant/panel/question_cards.h"
#include "assistant/panel/reply_view.h"
#include "kit/row_widgets.h"

#include <QVBoxLayout>

namespace agendo::ui {
namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // By default a QLabel guesses the format and would render text such as <b> as markup; this
    // shows it literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

EntryView::EntryView(const AssistantEntry& entry, AssistantModel& assistant, TimerClock& clock,
                     const std::function<void()>& showSettings, QWidget* parent)
    : QWidget(parent),
      kind_(entry.kind)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    using Kind = AssistantEntry::Kind;
    switch (entry.kind) {
    case Kind::user: {
        setObjectName(QStringLiteral("userMessage"));
        auto* box = new TintedBox(PaletteRole::accent, 0.12, this);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(8, 8, 8, 8);
        body_ = plainLabel(entry.text, box);
        inner->addWidget(body_);
        layout->addWidget(box);
        break;
    }
    case Kind::assistant: {
        TranscriptModel& transcript = assistant.transcript();
        // The reply gets a function that finds its text by id. The id is copied into it because
        // the entry reference need not outlive the constructor, and the row is looked up on each
        // call because positions can change.
        auto* reply = new ReplyView(
            [&transcript, id = entry.id]() -> const QString& {
                // Returned by reference when the entry is no longer in the transcript, so it must
                // outlive the call; hence static.
                static const QString gone;
                const int row = transcript.rowOf(id);
                return row < 0 ? gone : transcript.entries()[row].text;
            },
            clock, this);
        // Connected before the first replyChanged(), so a rendering that call sets off is passed
        // on as grew too.
        connect(reply, &ReplyView::rendered, this, &EntryView::grew);
        reply->replyChanged();
        body_ = reply;
        layout->addWidget(reply);
        break;
    }
    case Kind::tool: {
        setObjectName(QStringLiteral("toolActivity"));
        auto* label = new MiddleElidedLabel(this);
        label->setFont(scaledFont(*label, captionScale));
        label->setFullText(entry.text);
        body_ = label;
        layout->addLayout(symbolRow(QStringLiteral("wrench.and.screwdriver"), label, PaletteRole::secondary));
        break;
    }
    case Kind::notice: {
        setObjectName(QStringLiteral("notice"));
        QLabel* label = plainLabel(entry.text, this);
        label->setFont(scaledFont(*label, captionScale));
        body_ = label;
        layout->addLayout(symbolRow(QStringLiteral("info.circle"), label, PaletteRole::secondary));
        break;
    }
    // Leaves body_ null; showEntry() does not touch it for this kind.
    case Kind::error: layout->addWidget(new ErrorEntryView(entry.text, entry.error, assistant, showSettings, this)); break;
    case Kind::questions: {
        auto* cards = new QuestionCards(entry.questions, entry.id, assistant, this);
        // The row may be built for questions already answered, so the state is set here as well as
        // in showEntry().
        cards->setAnswered(entry.answered);
        body_ = cards;
        layout->addWidget(cards);
        break;
    }
    }
}

void EntryView::showEntry(const AssistantEntry& entry)
{
    using Kind = AssistantEntry::Kind;
    // Uses the kind from construction, not entry.kind: the casts are unchecked, and body_ has the
    // type chosen then.
    switch (kind_) {
    // No text is passed: the view reads it from the transcript, which must hold the new text
    // before this call.
    case Kind::assistant: static_cast<ReplyView*>(body_)->replyChanged(); break;
    case Kind::questions: static_cast<QuestionCards*>(body_)->setAnswered(entry.answered); break;
    case Kind::tool: static_cast<MiddleElidedLabel*>(body_)->setFullText(entry.text); break;
    case Kind::user:
    case Kind::notice: static_cast<QLabel*>(body_)->setText(entry.text); break;
    case Kind::error: break;
    }
}

}  // namespace agendo::ui
