// Keeps keys typed for the editor from answering a question the user didn't bring on.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>


namespace agendo::ui {

using KeyClock = std::function<std::chrono::steady_clock::time_point()>;

// While it lives, a key reaches the question's buttons only after a quiet
// moment: none came since the question showed, since its window was
// activated, or since the key before (typing on, even into the question,
// answers nothing). A click always answers. The platform activates a modal
// question as it shows: the keyboard goes back to the window that had it, if
// one of the application's did.
class DeliberateAnswerGate : public QObject {
public:
    static constexpr std::chrono::milliseconds quietMoment{1000};

    DeliberateAnswerGate(QWidget& question, KeyClock clock);
    ~DeliberateAnswerGate() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInQuestion(const QObject* watched) const;

    QWidget& question_;
    KeyClock clock_;
    QPointer<QWidget> keyboardWith_;
    std::chrono::steady_clock::time_point quietSince_;
    bool keyboardGivenBack_ = false;
    bool pointedAt_ = false;
    // A key a widget leaves goes on to its parent as the same event, judged
    // once: the one being passed up, and whether it is held back.
    const QEvent* judged_ = nullptr;
    bool heldBack_ = false;
};

}  // namespace agendo::ui
