// One proposed hunk in the review sheet: its header with Reject and Accept,
// and its lines on green (added) or red (removed) backgrounds, faded while
// the hunk is rejected. The lines' text view is made only once the hunk
// scrolls into sight (materialize); until then a space of about its height
// stands in, so a file of a thousand hunks opens at the cost of its headers.
#pragma once

#include "agendo_core_types.h"
#include "kit/accessible_value.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace agendo::ui {

class HunkView : public QWidget, public AccessibleValue {
    Q_OBJECT

public:
    HunkView(const Hunk& hunk, bool changedOnDisk, QWidget* parent = nullptr);

    std::uint32_t index() const { return hunk_.index; }
    bool isAccepted() const { return accepted_; }
    void setAccepted(bool accepted);
    // Makes the lines' view when it doesn't exist yet.
    void materialize();
    // Null until materialized.
    QPlainTextEdit* lines() const { return lines_; }
    QPushButton& rejectButton() const { return *reject_; }
    QPushButton& acceptButton() const { return *accept_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleValue() const override;

signals:
    // The user pressed Reject (false) or Accept (true).
    void decided(bool accepted);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Hunk hunk_;
    bool changedOnDisk_;
    bool accepted_ = true;
    QWidget* space_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    QPushButton* reject_ = nullptr;
    QPushButton* accept_ = nullptr;
};

}  // namespace agendo::ui
