// The switch between a document's text ("Item", or "Spec" for a spec) and
// its attachments, bound to the document's own choice.
#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace agendo::ui {

class Document;
class Workspace;

class DocumentTabsBar : public QWidget {
    Q_OBJECT

public:
    DocumentTabsBar(Workspace& workspace, Document& document, QWidget* parent = nullptr);

    QToolButton& textSegment() const { return *text_; }
    QToolButton& attachmentsSegment() const { return *attachments_; }

private:
    void refresh();

    Workspace& workspace_;
    QPointer<Document> document_;
    QToolButton* text_;
    QToolButton* attachments_;
};

}  // namespace agendo::ui
