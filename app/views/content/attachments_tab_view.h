// A document's attachments as a table, laid over its editor while the
// document shows its attachments. Loading reconciles the front-matter list
// with the item's folders; files are added with Add…, by dropping or by
// pasting files copied in the file manager; a row opens, previews, reveals,
// links, is described, renamed or removed through its context menu. Every
// change goes through the repo or the workspace, then the table reloads.
// Main thread only.
#pragma once

#include "agendo_core_types.h"
#include "views/item/menu_entries.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QMimeData;
class QTableView;

namespace agendo::ui {

class AttachmentsTableModel;
class Document;
class DropOutline;
class Workspace;

class AttachmentsTabView : public QWidget {
    Q_OBJECT

public:
    AttachmentsTabView(Workspace& workspace, Document& document, QWidget* parent = nullptr);

    const QList<AttachmentInfo>& list() const;
    QTableView& table() const { return *table_; }
    QString location() const;
    bool dropTargeted() const { return dropTargeted_; }

    void reload();
    void add();
    // The files of the data, attached without links (a drop or a paste).
    void attachData(const QMimeData& data);
    // The context menu of one row.
    QList<MenuEntry> menu(const QString& file);
    // Opens every row's file with its default application.
    void openRows(const QStringList& files);
    std::optional<QString> url(const QString& file) const;
    void insertLink(const QString& file);
    void describe(const QString& file);
    void rename(const QString& file);
    void remove(const QString& file);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void attach(const QStringList& files);
    void showContextMenu(const QPoint& position);
    QStringList selectedFiles() const;
    void setDropTargeted(bool targeted);

    Workspace& workspace_;
    QPointer<Document> document_;
    AttachmentsTableModel* model_;
    QTableView* table_;
    QLabel* location_;
    QLabel* empty_;
    DropOutline* outline_;
    bool dropTargeted_ = false;
};

}  // namespace agendo::ui
