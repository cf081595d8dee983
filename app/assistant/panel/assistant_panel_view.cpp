/*
 * Puts the assistant pane together and carries changes between its parts. Model signals switch
 * between key entry and conversation and open the review sheet. Resizes of the conversation set
 * the maximum in heights_, which this view shares with the splitter and from which the composer's
 * box takes its height.
 */
#include "assistant/panel/assistant_panel_view.h"

#include "assistant/composer/composer.h"
#include "assistant/composer/splitter_handle.h"
#include "assistant/panel/no_key_view.h"
#include "assistant/panel/panel_header.h"
#include "assistant/panel/transcript_view.h"
#include "assistant/review/review_sheet.h"
#include "model/assistant/assistant_model.h"
#include "model/defaults_store.h"

#include <QEvent>
#include <QFrame>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace agendo::ui {

AssistantPanelView::AssistantPanelView(AssistantModel& assistant, DefaultsStore& defaults, TimerClock& clock,
                                       std::function<void()> showAiSettings, QWidget* parent)
    : QWidget(parent),
      assistant_(assistant),
      defaults_(defaults),
      heights_(defaults.doubleValue(QString::fromLatin1(composerHeightKey)).value_or(composerDefaultHeight))
{
    setObjectName(QStringLiteral("assistantPanel"));
    setAccessibleName(QStringLiteral("Assistant"));
    setMinimumWidth(minimumPanelWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new PanelHeader(assistant, this);
    column->addWidget(header_);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    auto* body = new QWidget(this);
    body_ = new QStackedLayout(body);
    conversation_ = new QWidget(body);
    auto* talk = new QVBoxLayout(conversation_);
    talk->setContentsMargins(0, 0, 0, 0);
    talk->setSpacing(0);
    transcript_ = new TranscriptView(assistant, clock, std::move(showAiSettings), conversation_);
    splitter_ = new SplitterHandle(heights_, conversation_);
    composer_ = new Composer(assistant, conversation_);
    talk->addWidget(transcript_, 1);
    talk->addWidget(splitter_);
    talk->addWidget(composer_);
    body_->addWidget(conversation_);
    conversation_->installEventFilter(this);
    column->addWidget(body, 1);

    connect(splitter_, &SplitterHandle::heightChanged, this, &AssistantPanelView::heightChanged);
    connect(&assistant, &AssistantModel::keyStatusChanged, this, &AssistantPanelView::showKeyOrConversation);
    connect(&assistant, &AssistantModel::showReviewChanged, this, &AssistantPanelView::showReview);
    // The signals connected above report only later changes, so the present state is applied once
    // by hand, including a review already shown.
    showKeyOrConversation();
    layOutComposer();
    if (assistant.showReview()) showReview(true);
}

ReviewSheet* AssistantPanelView::reviewSheet() const
{
    return sheet_;
}

void AssistantPanelView::showKeyOrConversation()
{
    if (assistant_.hasKey()) {
        body_->setCurrentWidget(conversation_);
        // deleteLater() keeps the view alive until control is back in the event loop, in case the
        // key status changed during a call from the view itself. The pointer is cleared at once,
        // so the next loss of the key builds a new view.
        if (noKey_) noKey_->deleteLater();
        noKey_ = nullptr;
        return;
    }
    // Shown anew each time: an empty field, no message.
    if (!noKey_) {
        noKey_ = new NoKeyView(assistant_, conversation_->parentWidget());
        body_->addWidget(noKey_);
    }
    body_->setCurrentWidget(noKey_);
}

bool AssistantPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // The widget already has its new size when this event arrives, so layOutComposer() reads the
    // current height.
    if (watched == conversation_ && event->type() == QEvent::Resize) layOutComposer();
    return QWidget::eventFilter(watched, event);
}

// The box gets what the transcript's least height, the splitter and the
// composer's caption leave; the stored height is not changed by it.
void AssistantPanelView::layOutComposer()
{
    // The maximum must be set before current() is read. A conversation 500 high leaves 330, so a
    // saved 400 shows as 330; one 200 high leaves 30, and the box gets 56.
    heights_.setMaximum(conversation_->height() - composerReservedHeight);
    composer_->setBoxHeight(heights_.current());
    splitter_->heightsChanged();
}

void AssistantPanelView::heightChanged(bool stored)
{
    composer_->setBoxHeight(heights_.current());
    // Moves during a drag come with stored false, so the defaults are written at the release and
    // not for every move.
    if (stored) defaults_.setDouble(QString::fromLatin1(composerHeightKey), heights_.saved());
}

void AssistantPanelView::showReview(bool shown)
{
    // A request to hide does nothing here, and a second sheet is never opened over a living one.
    // sheet_ is a QPointer: it becomes null once closing has deleted the sheet, and the next
    // review gets a new one.
    if (!shown || sheet_) return;
    sheet_ = new ReviewSheet(assistant_, window());
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    placeSheet();
    sheet_->open();
}

// Over the window left of the panel, where it fits: the transcript that
// explains the changes stays readable beside the sheet.
void AssistantPanelView::placeSheet()
{
    constexpr int gap = 8;
    QWidget* host = window();
    // A panel that is its own window, or is not visible, gives no position to place the sheet
    // against.
    if (host == this || !isVisible()) return;
    // A widget not shown yet has no laid-out size, so it is adjusted before being measured.
    sheet_->adjustSize();
    const QSize size = sheet_->size();
    const QRect frame = host->geometry();
    const int panelLeft = mapToGlobal(QPoint(0, 0)).x();
    const int room = panelLeft - gap - frame.left();
    // With the window's left edge at 100 and the panel's at 1000, room is 892: a sheet 700 wide is
    // centred at x 196, while one 950 wide goes to x 42, its right side 8 short of the panel.
    int x = room >= size.width() ? frame.left() + (room - size.width()) / 2 : panelLeft - gap - size.width();
    int y = frame.top() + (frame.height() - size.height()) / 2;
    if (const QScreen* screen = host->screen()) {
        const QRect available = screen->availableGeometry();
        // The screen's left and top edges win over the gap, so a very wide sheet may cover part of
        // the panel.
        x = std::max(x, available.left());
        y = std::max(y, available.top());
    }
    sheet_->move(x, y);
}

}  // namespace agendo::ui
