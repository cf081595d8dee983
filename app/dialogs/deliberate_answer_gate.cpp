#include "dialogs/deliberate_answer_gate.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace agendo::ui {

DeliberateAnswerGate::DeliberateAnswerGate(QWidget& question, KeyClock clock)
    : question_(question),
      clock_(std::move(clock)),
      keyboardWith_(QApplication::activeWindow()),
      shownAt_(clock_()),
      quietSince_(shownAt_)
{
    qApp->installEventFilter(this);
}

DeliberateAnswerGate::~DeliberateAnswerGate()
{
    qApp->removeEventFilter(this);
}

bool DeliberateAnswerGate::isInQuestion(const QObject* watched) const
{
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && (widget == &question_ || question_.isAncestorOf(widget));
}

bool DeliberateAnswerGate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isInQuestion(watched)) {
        if (event != judged_) {
            judged_ = event;
            const auto now = clock_();
            heldBack_ = now - quietSince_ < quietMoment;
            quietSince_ = now;
        }
        return heldBack_;
    }
    judged_ = nullptr;
    if (event->type() == QEvent::WindowActivate && watched == &question_) {
        quietSince_ = clock_();
        // Only the activation that came with showing it: a click on the question later is the user's.
        if (keyboardWith_ && !keyboardGivenBack_ && quietSince_ - shownAt_ < quietMoment) {
            keyboardGivenBack_ = true;
            keyboardWith_->activateWindow();
        }
    }
    return false;
}

}  // namespace agendo::ui
