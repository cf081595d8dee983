/*
 * Holds what a status bar reads about one editor and reports every change through a single signal,
 * changed. The value setters return early when nothing differs, so repeated reports of the same
 * caret position emit nothing. Statistics computed in the background come in through publishStats,
 * which accepts only the generation beginStatsComputation handed out last.
 */
#include "editor/editor_status.h"

#include <cmath>

namespace agendo::ui {

EditorStatus::EditorStatus(TimerClock& clock, QObject* parent)
    : QObject(parent), clock_(clock), messageTimer_(clock.createTimer([this] {
          message_.reset();
          emit changed();
      }))
{
}

void EditorStatus::show(const QString& text, double seconds)
{
    message_ = text;
    // Re-arming the one timer is what lets only the newest message clear the bar.
    messageTimer_->start(std::chrono::milliseconds(std::llround(seconds * 1000)));
    emit changed();
}

void EditorStatus::setCaret(qsizetype line, qsizetype column, bool isSelection)
{
    if (line == line_ && column == column_ && isSelection == isSelection_) return;
    line_ = line;
    column_ = column;
    isSelection_ = isSelection;
    emit changed();
}

void EditorStatus::setShowsCounts(bool shows)
{
    if (shows == showsCounts_) return;
    showsCounts_ = shows;
    emit changed();
}

void EditorStatus::setStats(const scrivlet::TextStats& stats)
{
    if (stats == stats_) return;
    stats_ = stats;
    emit changed();
}

void EditorStatus::publishStats(std::uint64_t generation, const scrivlet::TextStats& stats)
{
    // With generations 4 and 5 started, a result of 4 is dropped even if 5 has not finished yet.
    if (generation == statsGeneration_) setStats(stats);
}

void EditorStatus::beginBusy()
{
    ++busyCount_;
    emit changed();
}

void EditorStatus::endBusy()
{
    // An unmatched call is ignored, so the count never drops below zero.
    if (busyCount_ == 0) return;
    --busyCount_;
    emit changed();
}

}  // namespace agendo::ui
