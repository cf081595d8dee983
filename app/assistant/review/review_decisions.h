// What the user decided about each proposed hunk of a review, and which file
// the sheet shows. Every hunk starts accepted, except those of a file that
// changed on disk during the run: they start rejected, stay rejected and are
// never counted or sent. Pure value logic, no widgets.
#pragma once

#include "agendo_core_types.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace agendo::ui {

class ReviewDecisions {
public:
    explicit ReviewDecisions(Review review = {});

    const Review& review() const { return review_; }
    // Takes a new review: the selected file stays when the new review still
    // has it, else the first file is selected; every decision starts over.
    void reset(Review review);

    // The file shown: the selected one, else the first; none for an empty review.
    const FileReview* current() const;
    const std::optional<QString>& selectedPath() const { return selectedPath_; }
    void select(const QString& path);

    // A missing decision counts as accepted; a file changed on disk never is.
    bool isAccepted(const QString& path, std::uint32_t hunk) const;
    // Nothing for a file changed on disk.
    void set(const QString& path, std::uint32_t hunk, bool accepted);
    void setAll(bool accepted);

    // Accepted hunks of files not changed on disk, and all hunks of all files.
    qsizetype acceptedCount() const;
    qsizetype totalCount() const;
    // "3 of 4 changes accepted".
    QString countText() const;
    // One decision per file in review order; a file changed on disk sends none.
    QList<FileDecision> fileDecisions() const;

private:
    const FileReview* file(const QString& path) const;

    Review review_;
    std::optional<QString> selectedPath_;
    std::map<QString, std::map<std::uint32_t, bool>> decisions_;
};

// How the list names a file: its last path component, or for "README.md" its folder's name.
QString reviewListName(const QString& path);
// A context line reads "  text", any other "+ text" or "- text".
QString diffLineText(const DiffLine& line);

}  // namespace agendo::ui
