// An assistant reply drawn with its inline Markdown, selectable, with web
// links that open in the browser. A streamed reply grows by small pieces
// many times a second: the view draws at most 30 times a second, and each
// time only the lines that changed (the last line drawn and the new ones), so
// its cost follows the new text, not the whole reply. Its height follows its
// text at the width it is given.
#pragma once

#include <QTextBrowser>

#include <chrono>
#include <functional>
#include <memory>

namespace agendo::ui {

class ClockTimer;
class TimerClock;

class ReplyView : public QTextBrowser {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds renderInterval{33};

    // `text` reads the reply's current text: the view keeps no share of it
    // between drawings, so the model's next piece appends in place instead of
    // copying the whole reply.
    ReplyView(std::function<const QString&()> text, TimerClock& clock, QWidget* parent = nullptr);
    ~ReplyView() override;

    // The reply grew: drawn at once the first time, then within the render interval.
    void replyChanged();
    // The text drawn so far.
    const QString& shownText() const { return shown_; }
    int renderCount() const { return renders_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // After each drawing (the transcript follows the newest line).
    void rendered();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void insertLines(class QTextCursor& cursor, QStringView text);
    int textHeight() const;
    void fitHeight();

    std::function<const QString&()> text_;
    std::unique_ptr<ClockTimer> timer_;
    // A copy of its own (see the constructor).
    QString shown_;
    int renders_ = 0;
};

}  // namespace agendo::ui
