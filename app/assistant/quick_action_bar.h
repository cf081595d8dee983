// The row of quick-action buttons (Complete with AI, Check Progress, Check
// Folder) above the item list: labelled buttons 10 apart when they fit,
// else icon-only ones 14 apart, at the leading edge. A button is disabled
// while a request runs or while its action is not available, and kept so as
// the selection, the folders and the selected document's front matter change.
#pragma once

#include "kit/fit_switcher.h"
#include "model/assistant/quick_action.h"

#include <QMetaObject>

#include <map>

class QHBoxLayout;
class QToolButton;

namespace agendo::ui {

class AssistantModel;

class QuickActionBar : public FitSwitcher {
    Q_OBJECT

public:
    enum Form { labelled = 0, iconOnly = 1 };
    static constexpr int labelledSpacing = 10;
    static constexpr int iconOnlySpacing = 14;

    explicit QuickActionBar(AssistantModel& assistant, QWidget* parent = nullptr);

    // The button of an action of the bar; its object name is "quick:" and the action's raw value.
    QToolButton* button(QuickAction action) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showForm(int form);
    void updateEnabled();
    void watchSelectedDocument();

    AssistantModel& assistant_;
    QHBoxLayout* row_ = nullptr;
    std::map<QuickAction, QToolButton*> buttons_;
    QMetaObject::Connection documentInfo_;
    QMetaObject::Connection documentReview_;
};

}  // namespace agendo::ui
