// One attachment of an item in the header's attachment row: its kind's
// symbol (a warning when the file is missing), its name and size, a tooltip
// with its path and description, double-click to open and a context menu.
#pragma once

#include "agendo_core_types.h"
#include "views/item/menu_entries.h"

#include <QFrame>
#include <QPointer>

#include <optional>

namespace agendo::ui {

class Document;
class Workspace;

// The symbol of an attachment kind as the chips show it.
QString attachmentSymbol(AttachmentKind kind);
// The Markdown link to the attachment, the path as stored: "![name](file)" for images, else "[name](file)".
QString attachmentMarkdownLink(const AttachmentInfo& attachment);
// The path, the description and, for a missing file, "Missing on disk": those not empty, one a line.
QString attachmentHelpText(const AttachmentInfo& attachment);
// The attachment's file inside its item's folder; nothing when the recorded
// path leads out of it (front matter is not to be trusted with paths).
std::optional<QString> attachmentLocation(const Workspace& workspace, const Document& document,
                                          const AttachmentInfo& attachment);
// "Open", "Quick Look", "Reveal in File Manager", "Copy Link", a divider, "Describe…", "Remove…".
QList<MenuEntry> attachmentMenu(Workspace& workspace, Document& document, const AttachmentInfo& attachment);

class AttachmentChip : public QFrame {
    Q_OBJECT

public:
    AttachmentChip(Workspace& workspace, Document& document, const AttachmentInfo& attachment, QWidget* parent = nullptr);

    const AttachmentInfo& attachment() const { return attachment_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<Workspace> workspace_;
    QPointer<Document> document_;
    AttachmentInfo attachment_;
    QColor fill_;
};

}  // namespace agendo::ui
