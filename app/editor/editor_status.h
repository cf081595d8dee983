// The status bar's model of one editor: word, character and reading-time figures of the text or
// the selection, the caret's line and column, a transient message and the number of background
// image operations in progress.
#pragma once

#include "model/timer_clock.h"

#include <scrivlet/text_stats.h>

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace agendo::ui {

class EditorStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(qsizetype words READ words NOTIFY changed)
    Q_PROPERTY(qsizetype characters READ characters NOTIFY changed)
    Q_PROPERTY(qsizetype readingMinutes READ readingMinutes NOTIFY changed)
    Q_PROPERTY(qsizetype line READ line NOTIFY changed)
    Q_PROPERTY(qsizetype column READ column NOTIFY changed)
    Q_PROPERTY(bool isSelection READ isSelection NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(int busyCount READ busyCount NOTIFY changed)

public:
    explicit EditorStatus(TimerClock& clock, QObject* parent = nullptr);

    qsizetype words() const { return stats_.words; }
    qsizetype characters() const { return stats_.characters; }
    qsizetype readingMinutes() const { return stats_.readingMinutes; }
    qsizetype line() const { return line_; }
    qsizetype column() const { return column_; }
    bool isSelection() const { return isSelection_; }
    // Empty when no message is shown.
    QString message() const { return message_.value_or(QString()); }
    bool hasMessage() const { return message_.has_value(); }
    int busyCount() const { return busyCount_; }
    // False while the editor shows a stand-in for the text (a notice): its figures count nothing
    // of the document, and the bar leaves them out.
    bool showsCounts() const { return showsCounts_; }
    void setShowsCounts(bool shows);

    // Shows `text` for `seconds`; a newer message replaces it and alone decides when the bar clears.
    void show(const QString& text, double seconds);

    void setCaret(qsizetype line, qsizetype column, bool isSelection);
    void setStats(const scrivlet::TextStats& stats);

    // Figures computed off the main thread may finish out of order: each computation takes a
    // generation when it starts, and only the newest generation started may publish.
    std::uint64_t beginStatsComputation() { return ++statsGeneration_; }
    void publishStats(std::uint64_t generation, const scrivlet::TextStats& stats);

    void beginBusy();
    void endBusy();

signals:
    void changed();

private:
    TimerClock& clock_;
    scrivlet::TextStats stats_;
    qsizetype line_ = 1;
    qsizetype column_ = 1;
    bool isSelection_ = false;
    std::optional<QString> message_;
    int busyCount_ = 0;
    bool showsCounts_ = true;
    std::unique_ptr<ClockTimer> messageTimer_;
    std::uint64_t statsGeneration_ = 0;
};

}  // namespace agendo::ui
