// One transcript row drawn by its kind: the user's message as plain text on
// a tinted box, a reply with its inline Markdown, a tool's activity on one
// line, a notice, an error with its controls, or question cards. A row is
// told when its entry changed (a reply grew, questions were answered).
#pragma once

#include "model/assistant/assistant_entry.h"

#include <QWidget>

#include <functional>

namespace agendo::ui {

class AssistantModel;
class TimerClock;

class EntryView : public QWidget {
    Q_OBJECT

public:
    // `showSettings` opens the AI settings from an error's Open Settings.
    EntryView(const AssistantEntry& entry, AssistantModel& assistant, TimerClock& clock,
              const std::function<void()>& showSettings, QWidget* parent = nullptr);

    AssistantEntry::Kind kind() const { return kind_; }
    void showEntry(const AssistantEntry& entry);

signals:
    // The row's height may have changed: a reply drew new text.
    void grew();

private:
    AssistantEntry::Kind kind_;
    // The part that changes with the entry; which one depends on the kind.
    QWidget* body_ = nullptr;
};

}  // namespace agendo::ui
