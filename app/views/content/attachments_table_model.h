// The rows of the attachments tab: name (with the kind's symbol, red and
// struck through when the file is missing), kind, size, date added and
// description, in the order the front matter lists them.
#pragma once

#include "agendo_core_types.h"

#include <QAbstractTableModel>
#include <QList>

namespace agendo::ui {

// "PDF", "PowerPoint" …
QString attachmentKindLabel(AttachmentKind kind);
// The symbol of the tab's Name column, which differs from the header chips' for some kinds.
QString attachmentTableSymbol(AttachmentKind kind);

class AttachmentsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { name, kind, size, added, description, columnCount_ };
    using QAbstractTableModel::QAbstractTableModel;

    const QList<AttachmentInfo>& attachments() const { return attachments_; }
    void setAttachments(QList<AttachmentInfo> attachments);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<AttachmentInfo> attachments_;
};

}  // namespace agendo::ui
