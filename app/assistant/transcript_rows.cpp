#include "assistant/transcript_rows.h"

#include "assistant/assistant_model.h"

#include <QIdentityProxyModel>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace agendo::ui {
namespace {

// A word-wrapped row is measured again at each change, which lays out its
// whole text: a reply of 20,000 deltas (about 130 KB) measured per delta took
// over ten minutes of the main thread. The rows learn of changes at most
// every 50 ms instead, which keeps a growing reply to a few measurements a second.
class ThrottledTranscript final : public QIdentityProxyModel {
public:
    static constexpr int interval = 50;

    ThrottledTranscript(TranscriptModel& transcript, QObject* parent) : QIdentityProxyModel(parent)
    {
        setSourceModel(&transcript);
        disconnect(&transcript, &QAbstractItemModel::dataChanged, this, nullptr);
        connect(&transcript, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    first_ = std::min(first_, topLeft.row());
                    last_ = std::max(last_, bottomRight.row());
                    if (!flush_.isActive()) flush_.start();
                });
        flush_.setSingleShot(true);
        flush_.setInterval(interval);
        connect(&flush_, &QTimer::timeout, this, &ThrottledTranscript::flush);
    }

private:
    void flush()
    {
        const int last = std::min(last_, rowCount() - 1);
        if (first_ <= last) emit dataChanged(index(first_, 0), index(last, 0));
        first_ = std::numeric_limits<int>::max();
        last_ = -1;
    }

    QTimer flush_;
    int first_ = std::numeric_limits<int>::max();
    int last_ = -1;
};

}  // namespace

QListView* makeTranscriptRows(AssistantModel& model, QWidget* parent)
{
    auto* rows = new QListView(parent);
    rows->setObjectName(QStringLiteral("transcript"));
    rows->setAccessibleName(QStringLiteral("Transcript"));
    auto* shown = new ThrottledTranscript(model.transcript(), rows);
    rows->setModel(shown);
    rows->setWordWrap(true);
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    rows->setSpacing(4);
    // A growing reply stays in view.
    QObject::connect(shown, &QAbstractItemModel::rowsInserted, rows, &QListView::scrollToBottom);
    QObject::connect(shown, &QAbstractItemModel::dataChanged, rows, &QListView::scrollToBottom);
    return rows;
}

}  // namespace agendo::ui
