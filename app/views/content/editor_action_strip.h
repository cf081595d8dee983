// The row under the editor: one attach button per family of files (titled
// when the row is wide enough, else symbols only) and Expand Spec. Hidden
// while its document is in review or not yet written. Main thread only.
#pragma once

#include "model/attach_kind.h"
#include "model/strip_attachments.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace agendo::ui {

class AssistantModel;
class Document;
class FitSwitcher;
class Workspace;

class EditorActionStrip : public QWidget {
    Q_OBJECT

public:
    // `caret` tells where the document's editor has its caret.
    EditorActionStrip(Workspace& workspace, Document& document, AssistantModel& assistant, CaretProbe caret,
                      QWidget* parent = nullptr);

    QToolButton& attachButton(AttachKind kind) const { return *attachButtons_[static_cast<int>(kind)]; }
    QPushButton& expandButton() const { return *expand_; }
    // True while the attach buttons show their titles.
    bool titled() const;

private:
    void refresh();
    void refreshExpand();

    Workspace& workspace_;
    QPointer<Document> document_;
    AssistantModel& assistant_;
    CaretProbe caret_;
    FitSwitcher* buttons_;
    QList<QToolButton*> attachButtons_;
    QPushButton* expand_;
};

}  // namespace agendo::ui
