// The transcript as plain rows of text, one an entry, following the newest:
// what the assistant pane shows until the panel with its cards exists.
#pragma once

class QListView;
class QWidget;

namespace agendo::ui {

class AssistantModel;

QListView* makeTranscriptRows(AssistantModel& model, QWidget* parent = nullptr);

}  // namespace agendo::ui
