/*
 * Keeps the button's style, enabled state and tooltip in one place, refresh(), which works them
 * out afresh from the assistant and the document. It runs at construction, on each show, when the
 * compact form is set and when the assistant's running state or the document's review state
 * changes. A click goes to run(), which selects the document before it starts the quick action.
 */
#include "views/item/complete_with_ai_button.h"

#include "icons/symbol_icons.h"
#include "kit/view_texts.h"
#include "model/assistant/assistant_model.h"
#include "model/assistant/quick_actions.h"
#include "model/document.h"
#include "model/workspace.h"
#include "views/item/status_chip.h"

namespace agendo::ui {

CompleteWithAIButton::CompleteWithAIButton(AssistantModel& assistant, Document& document, bool compact, QWidget* parent)
    : QToolButton(parent), assistant_(assistant), document_(&document), compact_(compact)
{
    setObjectName(QStringLiteral("completeWithAI"));
    setAutoRaise(true);
    setText(title(QuickAction::complete));
    setAccessibleName(title(QuickAction::complete));
    setIcon(symbolIcon(symbolName(QuickAction::complete)));
    const QFont caption = captionFont(font());
    setFont(caption);
    // The icon is as tall as a line of the caption font, so it follows the font's size.
    const int side = QFontMetrics(caption).height();
    setIconSize(QSize(side, side));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QToolButton::clicked, this, &CompleteWithAIButton::run);
    connect(&assistant, &AssistantModel::isRunningChanged, this, &CompleteWithAIButton::refresh);
    connect(&document, &Document::inReviewChanged, this, &CompleteWithAIButton::refresh);
    refresh();
}

void CompleteWithAIButton::setCompact(bool compact)
{
    compact_ = compact;
    refresh();
}

void CompleteWithAIButton::showEvent(QShowEvent* event)
{
    // In its window now: the tooltip can name the window's key.
    refresh();
    QToolButton::showEvent(event);
}

void CompleteWithAIButton::refresh()
{
    setToolButtonStyle(compact_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    // A destroyed document clears the QPointer and counts as not editable, like one in review or
    // one still pending as a new file.
    const bool editable = document_ && !document_->inReview() && !document_->isPendingNewFile();
    setEnabled(!assistant_.isRunning() && editable);
    setToolTip(assistant_.isRunning() ? QStringLiteral("The assistant is busy with another request.")
                                 : tooltipWithShortcut(description(QuickAction::complete),
                                                       windowShortcut(window(), title(QuickAction::complete))));
}

void CompleteWithAIButton::run()
{
    if (!document_) return;
    Workspace& workspace = assistant_.workspace();
    const QString path = document_->path();
    // The quick action is given no path, so the selection has to be right before it starts; a
    // document that is selected already isn't opened again.
    if (!workspace.selected() || workspace.selected()->path() != path) workspace.open(path, true);
    runQuickAction(assistant_, QuickAction::complete);
}

}  // namespace agendo::ui
