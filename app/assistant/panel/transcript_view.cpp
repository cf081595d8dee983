/*
 * Mirrors the entries model as a column of row views and keeps the scroll position at the newest
 * line while following. Model signals lead to inserted, changed and removed, which keep rows_ in
 * the same order as the entries. The scroll bar's range often grows only after a later layout
 * pass, so followNewest scrolls at once and the rangeChanged handler finishes the move. Two flags
 * steer this: following_ says whether to stay at the end, and scrolling_ marks the view's own
 * moves.
 */
#include "assistant/panel/transcript_view.h"

#include "assistant/panel/entry_view.h"
#include "kit/row_widgets.h"
#include "model/assistant/assistant_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

// A small turning arc, for "Working…".
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(14, 14);
        turn_.setInterval(80);
        connect(&turn_, &QTimer::timeout, this, [this] {
            // A step of 30 degrees each 80 ms makes 12 steps, or about one second, per turn.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the spinner is shown, so an idle panel causes no repaints.
    void showEvent(QShowEvent*) override { turn_.start(); }
    void hideEvent(QHideEvent*) override { turn_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(paletteColor(PaletteRole::secondary, palette()), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the negative start
        // turns the arc clockwise. It spans 270 degrees, and the inset of 2 leaves room for the
        // pen's width.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    QTimer turn_;
    int angle_ = 0;
};

}  // namespace

TranscriptView::TranscriptView(AssistantModel& assistant, TimerClock& clock, std::function<void()> showSettings,
                               QWidget* parent)
    : QScrollArea(parent),
      assistant_(assistant),
      clock_(clock),
      showSettings_(std::move(showSettings))
{
    setObjectName(QStringLiteral("assistantTranscript"));
    setAccessibleName(QStringLiteral("Transcript"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("transcriptRows"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(8);

    hint_ = new QLabel(QStringLiteral("Ask about the current item or spec, or use Complete with AI. Proposed changes "
                                      "are shown for review before anything is written."),
                       content);
    hint_->setObjectName(QStringLiteral("transcriptHint"));
    hint_->setWordWrap(true);
    hint_->setContentsMargins(0, 12, 0, 0);
    setTextRole(*hint_, PaletteRole::secondary);
    column_->addWidget(hint_);

    working_ = new QWidget(content);
    working_->setObjectName(QStringLiteral("working"));
    auto* workingRow = new QHBoxLayout(working_);
    workingRow->setContentsMargins(0, 0, 0, 0);
    workingRow->setSpacing(6);
    workingRow->addWidget(new Spinner(working_));
    auto* workingText = new QLabel(QStringLiteral("Working\u2026"), working_);
    workingText->setFont(scaledFont(*workingText, captionScale));
    setTextRole(*workingText, PaletteRole::secondary);
    workingRow->addWidget(workingText, 1);
    // The signal connected below reports changes only, so a request already running has to be read
    // here.
    working_->setVisible(assistant.isRunning());
    column_->addWidget(working_);
    column_->addStretch(1);
    setWidget(content);

    TranscriptModel& entries = assistant.transcript();
    connect(&entries, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { inserted(first, last); });
    connect(&entries, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { changed(from.row(), to.row()); });
    connect(&entries, &QAbstractItemModel::rowsRemoved, this, &TranscriptView::removed);
    connect(&entries, &QAbstractItemModel::modelReset, this, &TranscriptView::removed);
    connect(&assistant, &AssistantModel::isRunningChanged, working_, &QWidget::setVisible);

    QScrollBar* bar = verticalScrollBar();
    // Runs when rows gain or lose height. The flag around setValue keeps the valueChanged handler
    // from taking this move for the user's.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (!following_) return;
        scrolling_ = true;
        bar->setValue(maximum);
        scrolling_ = false;
    });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // Any move away from the end that the view did not make itself stops the following.
        // Scrolling back down does not resume it; the next followNewest does.
        if (!scrolling_ && value < bar->maximum()) following_ = false;
    });
    // Entries that were there before the connections get their rows here. This has to follow
    // setWidget, because inserted uses widget() as the parent of the rows.
    if (entries.rowCount() > 0) inserted(0, entries.rowCount() - 1);
    // inserted has just turned following on; turning it off keeps the first layout from scrolling
    // existing entries to the end.
    following_ = false;
}

// Must run in ascending order, since each position counts on the earlier rows being in place. With
// two rows present, inserting 2 to 3 uses layout places 3 and 4, because the hint holds place 0,
// and moves "Working…" to 5.
void TranscriptView::inserted(int first, int last)
{
    const QList<AssistantEntry>& entries = assistant_.entries();
    for (int row = first; row <= last; ++row) {
        auto* view = new EntryView(entries[row], assistant_, clock_, showSettings_, widget());
        connect(view, &EntryView::grew, this, &TranscriptView::followNewest);
        // After the hint, before "Working…" and the stretch.
        column_->insertWidget(row + 1, view);
        rows_.insert(rows_.begin() + row, view);
    }
    updateHint();
    followNewest();
}

void TranscriptView::changed(int first, int last)
{
    const QList<AssistantEntry>& entries = assistant_.entries();
    // The bound on rows_ skips entries that have no view yet.
    for (int row = first; row <= last && row < int(rows_.size()); ++row) rows_[std::size_t(row)]->showEntry(entries[row]);
    followNewest();
}

void TranscriptView::removed()
{
    const QList<AssistantEntry>& entries = assistant_.entries();
    // Rows go by position: the model only ever removes them all, or appends.
    while (rows_.size() > std::size_t(entries.size())) {
        // Deleting a view also takes it out of the layout and its parent.
        delete rows_.back();
        rows_.pop_back();
    }
    updateHint();
}

// Turns following back on even if the user had scrolled away. The maximum may still be the old one
// here, in which case the rangeChanged handler scrolls the rest.
void TranscriptView::followNewest()
{
    following_ = true;
    scrolling_ = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    scrolling_ = false;
}

void TranscriptView::updateHint()
{
    hint_->setVisible(rows_.empty());
}

}  // namespace agendo::ui
