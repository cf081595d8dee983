// The transcript as a list model for the views, oldest row first. A streamed
// reply grows its row in place: each piece announces one dataChanged of that
// row, never a reset, so a view keeps its scroll position and repaints one row.
// Main thread only.
#pragma once

#include "model/assistant/assistant_entry.h"

#include <QAbstractListModel>
#include <QList>

namespace agendo::ui {

class TranscriptModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { kindRole = Qt::UserRole + 1, idRole, answeredRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<AssistantEntry>& entries() const { return entries_; }
    const AssistantEntry* last() const { return entries_.isEmpty() ? nullptr : &entries_.last(); }
    // The row of the entry with this id, or -1.
    int rowOf(const QUuid& id) const;

    void append(AssistantEntry entry);
    // Adds `text` to the last row's text.
    void appendToLast(const QString& text);
    void setAnswered(int row);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the row's text; a questions row shows its questions, one a line.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<AssistantEntry> entries_;
};

}  // namespace agendo::ui
