// The scrolling transcript of the assistant panel: a hint while it is empty,
// one row per entry, and "Working…" while a request runs. Rows follow the
// entries model: a new entry adds a row, a changed one updates only its own
// row, clearing removes them all. Whenever the entries change the view
// scrolls so the newest line is in sight, until the user scrolls away.
#pragma once

#include <QScrollArea>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace agendo::ui {

class AssistantModel;
class EntryView;
class TimerClock;

class TranscriptView : public QScrollArea {
    Q_OBJECT

public:
    // `showSettings` opens the AI settings from an error row.
    TranscriptView(AssistantModel& assistant, TimerClock& clock, std::function<void()> showSettings,
                   QWidget* parent = nullptr);

    const std::vector<EntryView*>& rows() const { return rows_; }
    QLabel& hint() const { return *hint_; }
    QWidget& workingRow() const { return *working_; }

private:
    void inserted(int first, int last);
    void changed(int first, int last);
    void removed();
    void followNewest();
    void updateHint();

    AssistantModel& assistant_;
    TimerClock& clock_;
    std::function<void()> showSettings_;
    QVBoxLayout* column_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* working_ = nullptr;
    std::vector<EntryView*> rows_;
    bool following_ = false;
    bool scrolling_ = false;
};

}  // namespace agendo::ui
