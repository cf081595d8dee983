// The selected document's views around its editor: the item header and the
// document tabs above it, the attachments tab in the editor area's stack
// while the document shows its attachments, and the action strip below it. They are
// made anew for each selected document (none for a document not yet
// written) and follow it until the selection moves on.
#pragma once

#include "model/strip_attachments.h"
#include "views/content/attachments_tab_view.h"
#include "views/content/editor_action_strip.h"
#include "views/content/item_header_view.h"

#include <QObject>
#include <QPointer>

class QStackedLayout;
class QWidget;

namespace agendo::ui {

class AssistantModel;
class Document;
class Workspace;

class SelectedDocumentViews : public QObject {
    Q_OBJECT

public:
    // `above` and `below` hold vertical layouts; the attachments tab joins `editorArea`.
    SelectedDocumentViews(Workspace& workspace, AssistantModel& assistant, CaretProbe caret, QWidget& above,
                          QStackedLayout& editorArea, QWidget& below, QObject* parent = nullptr);

    ItemHeaderView* header() const { return header_; }
    EditorActionStrip* strip() const { return strip_; }
    AttachmentsTabView* attachmentsTab() const { return attachmentsTab_; }

signals:
    // The attachments tab came or went.
    void attachmentsTabChanged();

private:
    void rebuild();
    void showAttachments();
    void removeAttachmentsTab();

    Workspace& workspace_;
    AssistantModel& assistant_;
    CaretProbe caret_;
    QWidget& above_;
    QStackedLayout& editorArea_;
    QWidget& below_;
    QPointer<Document> document_;
    QPointer<QWidget> top_;
    QPointer<ItemHeaderView> header_;
    QPointer<EditorActionStrip> strip_;
    QPointer<AttachmentsTabView> attachmentsTab_;
};

}  // namespace agendo::ui
