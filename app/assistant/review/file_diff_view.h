// The proposed changes of one file in the review sheet: its path, a warning
// with Run Again when it changed on disk during the run, "New file" for a
// new one, and its hunks in order. Hunks make their line views only once
// they come into sight (showVisible).
#pragma once

#include "agendo_core_types.h"

#include <QWidget>

#include <vector>

namespace agendo::ui {

class HunkView;
class ReviewDecisions;

class FileDiffView : public QWidget {
    Q_OBJECT

public:
    FileDiffView(const FileReview& file, const ReviewDecisions& decisions, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    const std::vector<HunkView*>& hunks() const { return hunks_; }
    // Shows the decisions again (after Accept All, Reject All).
    void showDecisions(const ReviewDecisions& decisions);
    // Makes the line views of the hunks that meet `visible`, in this view's coordinates.
    void showVisible(const QRect& visible);

signals:
    void decided(std::uint32_t hunk, bool accepted);
    void runAgain();

private:
    QString path_;
    std::vector<HunkView*> hunks_;
};

}  // namespace agendo::ui
