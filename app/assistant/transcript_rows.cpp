#include "assistant/transcript_rows.h"

#include "assistant/assistant_model.h"

#include <QListView>

namespace agendo::ui {

QListView* makeTranscriptRows(AssistantModel& model, QWidget* parent)
{
    auto* rows = new QListView(parent);
    rows->setObjectName(QStringLiteral("transcript"));
    rows->setAccessibleName(QStringLiteral("Transcript"));
    rows->setModel(&model.transcript());
    rows->setWordWrap(true);
    rows->setUniformItemSizes(false);
    rows->setSelectionMode(QAbstractItemView::NoSelection);
    rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    rows->setSpacing(4);
    // A growing reply stays in view.
    TranscriptModel& transcript = model.transcript();
    QObject::connect(&transcript, &TranscriptModel::rowsInserted, rows, &QListView::scrollToBottom);
    QObject::connect(&transcript, &TranscriptModel::dataChanged, rows, &QListView::scrollToBottom);
    return rows;
}

}  // namespace agendo::ui
