/*
 * Builds one button per quick action and keeps its look and enabled state current. The base class
 * picks the form by calling back into showForm, which restyles the same buttons instead of
 * building a second set. Signals from the assistant, the workspace and the selected document all
 * end in updateEnabled, which works out the state of each button afresh.
 */
#include "assistant/quick_action_bar.h"

#include "icons/symbol_icons.h"
#include "kit/view_texts.h"
#include "model/assistant/assistant_model.h"
#include "model/assistant/quick_actions.h"
#include "model/document.h"
#include "model/workspace.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace agendo::ui {

// The 2 is the number of forms, and the callback's argument matches the Form values 0 and 1.
QuickActionBar::QuickActionBar(AssistantModel& assistant, QWidget* parent)
    : FitSwitcher(2, [this](int form) { showForm(form); }, parent),
      assistant_(assistant)
{
    setObjectName(QStringLiteral("quickActionBar"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(10, 5, 10, 5);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    for (QuickAction action : quickActionBarCases) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("quick:") + rawValue(action));
        button->setAccessibleName(title(action));
        button->setText(title(action));
        button->setIcon(symbolIcon(symbolName(action)));
        button->setAutoRaise(true);
        button->setFont(caption);
        connect(button, &QToolButton::clicked, this, [this, action] { runQuickAction(assistant_, action); });
        row_->addWidget(button);
        buttons_[action] = button;
    }
    row_->addStretch(1);

    Workspace& workspace = assistant.workspace();
    connect(&assistant, &AssistantModel::isRunningChanged, this, &QuickActionBar::updateEnabled);
    connect(&assistant, &AssistantModel::keyStatusChanged, this, &QuickActionBar::updateEnabled);
    connect(&workspace, &Workspace::selectedFolderChanged, this, &QuickActionBar::updateEnabled);
    connect(&workspace, &Workspace::foldersChanged, this, &QuickActionBar::updateEnabled);
    connect(&workspace, &Workspace::selectedDocumentChanged, this, &QuickActionBar::watchSelectedDocument);
    // Also sets the first enabled states, as it ends in updateEnabled.
    watchSelectedDocument();
    // Comes last so that the row and the buttons exist for showForm to work on.
    remeasure();
}

// Gives null for an action that has no button in the bar.
QToolButton* QuickActionBar::button(QuickAction action) const
{
    const auto found = buttons_.find(action);
    return found == buttons_.end() ? nullptr : found->second;
}

void QuickActionBar::showForm(int form)
{
    row_->setSpacing(form == labelled ? labelledSpacing : iconOnlySpacing);
    for (const auto& [action, button] : buttons_) {
        button->setToolButtonStyle(form == labelled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // The key named in a description is that of the window's command, when it has one.
        const QString described = tooltipWithShortcut(description(action), windowShortcut(window(), title(action)));
        // An icon-only button shows no title, so the tooltip puts it in front of the description.
        button->setToolTip(form == labelled ? described : title(action) + QStringLiteral(": ") + described);
    }
}

void QuickActionBar::showEvent(QShowEvent* event)
{
    FitSwitcher::showEvent(event);
    // In its window now: the tooltips can name the window's keys.
    if (currentForm() >= 0) showForm(currentForm());
}

// Moves the two document connections to the new selection, so changes in the former document no
// longer cause updates. Disconnecting an empty or already broken connection does nothing, which
// covers the first call and a selection of nothing.
void QuickActionBar::watchSelectedDocument()
{
    disconnect(documentInfo_);
    disconnect(documentReview_);
    if (Document* document = assistant_.workspace().selected()) {
        documentInfo_ = connect(document, &Document::infoChanged, this, &QuickActionBar::updateEnabled);
        documentReview_ = connect(document, &Document::inReviewChanged, this, &QuickActionBar::updateEnabled);
    }
    updateEnabled();
}

// A running request disables all the buttons, and availability is then not even asked for.
void QuickActionBar::updateEnabled()
{
    for (const auto& [action, button] : buttons_)
        button->setEnabled(!assistant_.isRunning() && isAvailable(action, assistant_));
}

}  // namespace agendo::ui
