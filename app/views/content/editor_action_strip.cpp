/*
 * Builds a row of attach buttons and the Expand button, and keeps both in step with the document,
 * the workspace and the assistant. The constructor wires the signals and ends by running refresh
 * once. Refresh covers visibility and the attach tooltips and then calls refreshExpand, which
 * signals that touch only the Expand button reach directly. Clicks are handed on to
 * attachFromStrip and runQuickAction.
 */
#include "views/content/editor_action_strip.h"

#include "icons/symbol_icons.h"
#include "kit/divider.h"
#include "kit/fit_switcher.h"
#include "kit/view_texts.h"
#include "model/assistant/assistant_model.h"
#include "model/assistant/quick_actions.h"
#include "model/document.h"
#include "model/workspace.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace agendo::ui {
EditorActionStrip::EditorActionStrip(Workspace& workspace, Document& document, AssistantModel& assistant,
                                     CaretProbe caret, QWidget* parent)
    : QWidget(parent), workspace_(workspace), document_(&document), assistant_(assistant), caret_(std::move(caret))
{
    setObjectName(QStringLiteral("editorActionStrip"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(divider(QFrame::HLine, this));
    auto* rowWidget = new QWidget(this);
    rowWidget->setFixedHeight(30);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    column->addWidget(rowWidget);

    // Form 0 shows titles beside the icons with 10 between buttons, form 1 shows icons only with
    // 12. The callback goes through buttons_ and casts its layout, so both must be in place before
    // it runs, and the layout must stay a QHBoxLayout.
    buttons_ = new FitSwitcher(2, [this](int form) {
        static_cast<QHBoxLayout*>(buttons_->layout())->setSpacing(form == 0 ? 10 : 12);
        for (QToolButton* button : attachButtons_) {
            button->setToolButtonStyle(form == 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        }
    }, rowWidget);
    buttons_->setObjectName(QStringLiteral("attachButtons"));
    auto* buttonRow = new QHBoxLayout(buttons_);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    QFont small = font();
    // Scales the font by 11/13, so a 13 point font becomes 11.
    small.setPointSizeF(small.pointSizeF() * 11 / 13);
    // The buttons are appended in the order of attachKinds(), and attachButton() indexes the list
    // by the enum's number. The two orders must agree, or a kind would get another kind's button.
    for (const AttachKindInfo& info : attachKinds()) {
        auto* button = new QToolButton(buttons_);
        button->setObjectName(info.identifier);
        button->setAutoRaise(true);
        button->setFont(small);
        button->setText(info.title);
        button->setAccessibleName(info.title);
        button->setIcon(symbolIcon(info.symbol));
        const int side = QFontMetrics(small).height();
        button->setIconSize(QSize(side, side));
        // The kind is copied, since `info` ends with its loop turn while the handler stays.
        connect(button, &QToolButton::clicked, this, [this, kind = info.kind] {
            if (document_) attachFromStrip(workspace_, kind, *document_, caret_);
        });
        attachButtons_.append(button);
        buttonRow->addWidget(button);
    }
    // The stretch gives the buttons the row's spare width, which leaves the divider and Expand at
    // the right end.
    row->addWidget(buttons_, 1);
    row->addSpacing(4);
    auto* upright = divider(QFrame::VLine, rowWidget);
    upright->setFixedHeight(16);
    row->addWidget(upright);

    expand_ = new QPushButton(symbolIcon(symbolName(QuickAction::expand)), title(QuickAction::expand), rowWidget);
    expand_->setObjectName(QStringLiteral("expandSpec"));
    expand_->setAccessibleName(title(QuickAction::expand));
    expand_->setDefault(false);
    expand_->setFont(small);
    expand_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(expand_, &QPushButton::clicked, this, [this] { runQuickAction(assistant_, QuickAction::expand); });
    row->addWidget(expand_);

    // A braced list needs one type, so the signals here must share a signature; one with other
    // parameters needs its own connect.
    for (auto signal : {&Document::infoChanged, &Document::pathChanged, &Document::titleChanged,
                        &Document::inReviewChanged}) {
        connect(&document, signal, this, &EditorActionStrip::refresh);
    }
    connect(&workspace, &Workspace::specsChanged, this, &EditorActionStrip::refresh);
    connect(&workspace, &Workspace::selectedDocumentChanged, this, &EditorActionStrip::refreshExpand);
    connect(&assistant, &AssistantModel::isRunningChanged, this, &EditorActionStrip::refreshExpand);
    connect(&assistant, &AssistantModel::keyStatusChanged, this, &EditorActionStrip::refreshExpand);
    refresh();
    // Measured last, once the buttons have their fonts, icons and titles.
    buttons_->remeasure();
}

bool EditorActionStrip::titled() const
{
    return buttons_->currentForm() == 0;
}

void EditorActionStrip::refresh()
{
    // Workspace signals can outlive the document, and everything below reads it.
    if (!document_) return;
    const bool shown = !document_->inReview() && !document_->isPendingNewFile();
    // A strip not placed yet stays unshown: showing it would make it a window of its own.
    if (!shown) hide();
    else if (isHidden() && parentWidget()) show();
    // The tooltips name the target for this document, so they are made anew on each refresh, also
    // while the strip is hidden.
    for (const AttachKindInfo& info : attachKinds()) {
        attachButton(info.kind).setToolTip(attachHelp(info.kind, attachTarget(workspace_, *document_, info.kind)));
    }
    refreshExpand();
}

// Reads the assistant and not the document, so it needs no null check. The button is enabled when
// nothing runs and the action is available; without a key its tooltip tells where to add one
// instead of describing the action.
void EditorActionStrip::refreshExpand()
{
    expand_->setEnabled(!assistant_.isRunning() && isAvailable(QuickAction::expand, assistant_));
    expand_->setToolTip(assistant_.hasKey() ? tooltipWithShortcut(description(QuickAction::expand),
                                                             windowShortcut(window(), title(QuickAction::expand)))
                                       : QStringLiteral("Add an OpenRouter key in Settings \u203A AI"));
}

}  // namespace agendo::ui
