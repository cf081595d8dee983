// The sheet in which the user accepts or rejects the assistant's proposed
// changes hunk by hunk before anything is written: the count of accepted
// changes, the files, the selected file's hunks, and Reject All, Accept All,
// Discard and Write Accepted Changes. Window-modal over the assistant's
// window. Escape and the close button ask before discarding; Return writes.
// It closes when the model no longer shows the review (written, discarded,
// run again). A write that failed part-way leaves the unwritten files in the
// model's review: the sheet then stays open on them, every decision reset.
#pragma once

#include "assistant/review/review_decisions.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QLabel;
class QListWidget;

class QPushButton;
class QScrollArea;

namespace agendo::ui {

class AssistantModel;
class FileDiffView;

class ReviewSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize minimumSheetSize{820, 560};

    ReviewSheet(AssistantModel& assistant, QWidget* parent);

    const ReviewDecisions& decisions() const { return decisions_; }
    QListWidget& files() const { return *files_; }
    QLabel& count() const { return *count_; }
    // Null while the review has no files.
    FileDiffView* currentFile() const { return current_; }
    QScrollArea& diffPane() const { return *pane_; }
    // The Discard confirmation while it is shown.
    QMessageBox* discardConfirmation() const { return confirmation_; }

    void writeAccepted();
    // Escape and the close button: asks before discarding.
    void reject() override;

private:
    void takeReview();
    void showFiles();
    void showCurrent();
    void showVisibleHunks();
    void setAll(bool accepted);
    void refreshCount();

    AssistantModel& assistant_;
    ReviewDecisions decisions_;
    QLabel* count_ = nullptr;
    QListWidget* files_ = nullptr;
    QScrollArea* pane_ = nullptr;
    FileDiffView* current_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};

}  // namespace agendo::ui
