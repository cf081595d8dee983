// The find bar's matches in the editor: the ranges (ascending, in the text of one revision) and
// the current one, marked on the lines in view only, the current one emphasised. Scrolling marks
// the lines that come into view.
#pragma once

#include <scrivlet/text_edit.h>

#include <QObject>

#include <vector>

namespace agendo::ui {

class EditorController;

class FindMarks : public QObject {
    Q_OBJECT
public:
    explicit FindMarks(EditorController& editor);

    // Keeps the ranges, found in the text of `revision`, and the current index, and marks them.
    void setMatches(std::vector<scrivlet::Range> matches, qsizetype current, quint64 revision);
    const std::vector<scrivlet::Range>& matches() const { return matches_; }
    qsizetype index() const { return index_; }
    // The text revision the matches were found in.
    quint64 revision() const { return revision_; }
    // Selects the range and scrolls it into view.
    void reveal(scrivlet::Range range);

private:
    // Re-marks the ranges on the lines that have come into view.
    void markVisible();

    EditorController& editor_;
    std::vector<scrivlet::Range> matches_;
    qsizetype index_ = 0;
    quint64 revision_ = 0;
    QMetaObject::Connection scroll_;
};

}  // namespace agendo::ui
