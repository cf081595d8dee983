// The item header's approval state as a button: pressing it runs the toggle
// the header gives it (approving or withdrawing is the header's business).
#pragma once

#include <QToolButton>

#include <functional>

namespace agendo::ui {

class ApprovalButton : public QToolButton {
    Q_OBJECT

public:
    ApprovalButton(bool approved, bool compact, std::function<void()> toggle, QWidget* parent = nullptr);

    bool approved() const { return approved_; }
    void setApproved(bool approved);
    bool compact() const { return compact_; }
    void setCompact(bool compact);

    // "Approved …" or "Not approved …" with the window's key for approving, when it has one.
    static QString helpText(bool approved, const QKeySequence& keys);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    bool approved_;
    bool compact_;
    std::function<void()> toggle_;
};

}  // namespace agendo::ui
