/*
 * Holds the transcript in one list and pairs each change with the signal a view needs: insertions
 * and removals are bracketed by begin and end calls, while a change inside a row is announced
 * after it is made. A row found with rowOf can go straight to setAnswered, which ignores the -1 of
 * an unknown id.
 */
#include "model/assistant/transcript_model.h"

namespace agendo::ui {

int TranscriptModel::rowOf(const QUuid& id) const
{
    for (int row = 0; row < entries_.size(); ++row) {
        if (entries_[row].id == id) return row;
    }
    return -1;
}

void TranscriptModel::append(AssistantEntry entry)
{
    const int row = static_cast<int>(entries_.size());
    beginInsertRows({}, row, row);
    entries_.append(std::move(entry));
    endInsertRows();
}

void TranscriptModel::appendToLast(const QString& text)
{
    if (entries_.isEmpty()) return;
    entries_.last().text += text;
    const QModelIndex changed = index(static_cast<int>(entries_.size()) - 1);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void TranscriptModel::setAnswered(int row)
{
    if (row < 0 || row >= entries_.size() || entries_[row].answered) return;
    entries_[row].answered = true;
    emit dataChanged(index(row), index(row), {answeredRole});
}

void TranscriptModel::clear()
{
    // For an empty list the last row would be -1, before the first, a range beginRemoveRows does
    // not accept.
    if (entries_.isEmpty()) return;
    beginRemoveRows({}, 0, static_cast<int>(entries_.size()) - 1);
    entries_.clear();
    endRemoveRows();
}

int TranscriptModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which is itself a row, has no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TranscriptModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const AssistantEntry& entry = entries_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        if (entry.kind != AssistantEntry::Kind::questions) return entry.text;
        QStringList lines;
        for (const AskQuestion& question : entry.questions) lines.append(question.question);
        return lines.join(u'\n');
    }
    case kindRole: return static_cast<int>(entry.kind);
    case idRole: return entry.id;
    case answeredRole: return entry.answered;
    default: return {};
    }
}

}  // namespace agendo::ui
