// The assistant's questions as cards: one group per question with a radio
// per option and "Other" with a typed answer, and Answer, which sends one
// answer per question once every answer has text. An answered row is greyed
// out and no longer takes input.
#pragma once

#include "agendo_core_types.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <map>

class QPushButton;

namespace agendo::ui {

class AssistantModel;

// The choices made on one row's cards, keyed by question text (two questions
// with the same text share them). The "Other" choice is a value no option can
// be: it starts with a control character.
class QuestionAnswers {
public:
    static const QString otherChoice;

    // Empty while nothing is chosen.
    QString choice(const QString& question) const;
    void choose(const QString& question, const QString& value);
    void setOther(const QString& question, const QString& text);

    // One per question in order: the option chosen, or the typed text under
    // "Other"; empty when nothing is chosen. Not trimmed.
    QList<QString> answers(const QList<AskQuestion>& questions) const;
    // Every answer has more than spaces and tabs.
    static bool isComplete(const QList<QString>& answers);

private:
    std::map<QString, QString> choices_;
    std::map<QString, QString> other_;
};

class QuestionCards : public QWidget {
    Q_OBJECT

public:
    QuestionCards(const QList<AskQuestion>& questions, const QUuid& entryID, AssistantModel& assistant,
                  QWidget* parent = nullptr);

    void setAnswered(bool answered);
    QPushButton& answerButton() const { return *answer_; }

private:
    void refresh();

    QList<AskQuestion> questions_;
    QUuid entryID_;
    AssistantModel& assistant_;
    QuestionAnswers answers_;
    QPushButton* answer_ = nullptr;
    bool answered_ = false;
};

}  // namespace agendo::ui
