/*
 * Builds a card per question and keeps Answer enabled only while the row is unanswered and each
 * question has a usable answer. Radios and text fields write into one QuestionAnswers store, keyed
 * by question text, and then call refresh, which rebuilds the answer list and checks it. Clicking
 * Answer builds the list again from the same store and hands it to the model with the row's entry
 * ID.
 */
#include "assistant/panel/question_cards.h"

#include "kit/row_widgets.h"
#include "model/assistant/assistant_model.h"
#include "model/blank_trim.h"

#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace agendo::ui {

const QString QuestionAnswers::otherChoice = QString(QChar(1)) + QStringLiteral("other");

QString QuestionAnswers::choice(const QString& question) const
{
    const auto found = choices_.find(question);
    return found == choices_.end() ? QString() : found->second;
}

void QuestionAnswers::choose(const QString& question, const QString& value)
{
    choices_[question] = value;
}

void QuestionAnswers::setOther(const QString& question, const QString& text)
{
    other_[question] = text;
}

// The text typed under "Other" is stored apart from the choice, so it survives a switch to an
// option and is back in use when "Other" is chosen again. For example, typing "blue", then picking
// "Red" gives "Red"; going back to "Other" gives "blue".
QList<QString> QuestionAnswers::answers(const QList<AskQuestion>& questions) const
{
    QList<QString> result;
    for (const AskQuestion& question : questions) {
        const QString chosen = choice(question.question);
        if (chosen != otherChoice) {
            result.append(chosen);
            continue;
        }
        const auto typed = other_.find(question.question);
        result.append(typed == other_.end() ? QString() : typed->second);
    }
    return result;
}

// An answer of blanks only counts as missing, though answers are passed on untrimmed. An empty
// list is complete, because none_of finds nothing wrong in it.
bool QuestionAnswers::isComplete(const QList<QString>& answers)
{
    return std::none_of(answers.begin(), answers.end(),
                        [](const QString& answer) { return trimmedOfBlanks(answer).isEmpty(); });
}

QuestionCards::QuestionCards(const QList<AskQuestion>& questions, const QUuid& entryID, AssistantModel& assistant,
                             QWidget* parent)
    : QWidget(parent),
      questions_(questions),
      entryID_(entryID),
      assistant_(assistant)
{
    setObjectName(QStringLiteral("questionCards"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("The assistant has questions"), this);
    QFont bold = scaledFont(*title, captionScale);
    bold.setBold(true);
    title->setFont(bold);
    column->addLayout(symbolRow(QStringLiteral("questionmark.bubble"), title, PaletteRole::primary));

    for (const AskQuestion& question : questions_) {
        auto* card = new QGroupBox(this);
        card->setObjectName(QStringLiteral("question:") + question.question);
        card->setAccessibleName(question.question);
        auto* stack = new QVBoxLayout(card);
        stack->setSpacing(4);
        auto* text = new QLabel(question.question, card);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        QFont strong = text->font();
        strong.setBold(true);
        text->setFont(strong);
        stack->addWidget(text);
        auto* group = new QButtonGroup(card);
        QStringList values = question.options;
        // The marker goes in as the last value, so "Other" gets its radio from the same loop. An
        // option whose text is "Other" stays distinct, since the stored values differ even where
        // the labels match.
        values.append(QuestionAnswers::otherChoice);
        for (const QString& value : values) {
            const bool isOther = value == QuestionAnswers::otherChoice;
            auto* radio = new QRadioButton(isOther ? QStringLiteral("Other") : value, card);
            radio->setAccessibleName(radio->text());
            group->addButton(radio);
            stack->addWidget(radio);
            // The key and value are captured by copy because the handler outlives this loop pass.
            connect(radio, &QRadioButton::toggled, this, [this, key = question.question, value](bool on) {
                // Changing the choice toggles two radios, the old one off and the new one on; only
                // the one going on carries the new choice.
                if (!on) return;
                answers_.choose(key, value);
                refresh();
            });
        }
        auto* other = new QLineEdit(card);
        other->setObjectName(QStringLiteral("otherAnswer"));
        other->setPlaceholderText(QStringLiteral("Your answer"));
        other->setAccessibleName(QStringLiteral("Your answer"));
        other->setVisible(false);
        stack->addWidget(other);
        connect(other, &QLineEdit::textChanged, this, [this, key = question.question](const QString& typed) {
            answers_.setOther(key, typed);
            refresh();
        });
        // A radio emits its own toggled signal before the group's buttonToggled, so the new choice
        // is already stored when the field's visibility is decided here.
        connect(group, &QButtonGroup::buttonToggled, other, [this, other, key = question.question] {
            other->setVisible(answers_.choice(key) == QuestionAnswers::otherChoice);
        });
        column->addWidget(card);
    }

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    answer_ = new QPushButton(QStringLiteral("Answer"), this);
    answer_->setObjectName(QStringLiteral("answerQuestions"));
    answer_->setAccessibleName(QStringLiteral("Answer"));
    answer_->setDefault(true);
    row->addWidget(answer_);
    column->addLayout(row);
    connect(answer_, &QPushButton::clicked, this,
            [this] { assistant_.answer(entryID_, answers_.answers(questions_)); });
    // The default button of the cards: Return anywhere in them answers.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, answer_, [this] {
            if (answer_->isEnabled()) answer_->click();
        });
    }
    // Sets the button's first state: with nothing chosen, each answer is empty and Answer starts
    // disabled.
    refresh();
}

void QuestionCards::setAnswered(bool answered)
{
    if (answered == answered_) return;
    answered_ = answered;
    if (answered) {
        // The widget takes ownership of the effect, and setting a null effect deletes it, so
        // nothing is freed by hand.
        auto* dimmed = new QGraphicsOpacityEffect(this);
        dimmed->setOpacity(0.6);
        setGraphicsEffect(dimmed);
    } else {
        setGraphicsEffect(nullptr);
    }
    setEnabled(!answered);
    // Answer carries a disabled state of its own, which enabling the parent does not lift. It
    // therefore has to be worked out again from answered_ and the answers, after answered_ has
    // changed.
    refresh();
}

void QuestionCards::refresh()
{
    answer_->setEnabled(!answered_ && QuestionAnswers::isComplete(answers_.answers(questions_)));
}

}  // namespace agendo::ui
