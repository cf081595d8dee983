#include "dialogs/deliberate_answer_gate.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace agendo::ui {

DeliberateAnswerGate::DeliberateAnswerGate(QWidget& question, KeyClock clock)
    : question_(question),
      clock_(std::move(clock)),
      // While the application resigns, its active window is still the one left: the keyboard is another program's.
      keyboardWith_(QGuiApplication::applicationState() == Qt::ApplicationActive ? QApplication::activeWindow() : nullptr),
      quietSince_(clock_())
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
    if (event->type() == QEvent::MouseButtonPress && isInQuestion(watched)) pointedAt_ = true;
    if (event->type() == QEvent::WindowActivate && watched == &question_) {
        quietSince_ = clock_();
        // The first activation the user's pointer didn't bring is the one that came with
        // showing it, however late a busy machine delivers it; a click on the question is the user's.
        if (keyboardWith_ && !keyboardGivenBack_ && !pointedAt_) {
            keyboardGivenBack_ = true;
            keyboardWith_->activateWindow();
        }
    }
    return false;
}

}  // namespace agendo::ui
