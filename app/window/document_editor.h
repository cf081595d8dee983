// The editor of one open document, made on first use and kept while the
// document is open. It edits the document's own QTextDocument, so typing is
// the document's change (dirty state, autosave) with nothing handed over; the
// document's own changes come through it, a reload as a new text and an edit
// made for the user as one named undo step, as do the caret it places and the
// text it inserts at the caret. A document in review is read-only, as is the
// notice a document too large for the editor shows in place of its text.
// The editor follows the editor preferences.
#pragma once

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/document.h"

#include <QObject>

#include <memory>
#include <optional>

namespace agendo::ui {

class AppSettings;

class DocumentEditor : public QObject, private DocumentEditing {
    Q_OBJECT
public:
    DocumentEditor(Document& document, AppSettings& settings, TimerClock& clock);
    ~DocumentEditor() override;

    Document& document() const { return document_; }
    EditorController& editor() const { return *editor_; }

private:
    // Read-only in review or for a notice, whose figures the status bar leaves out.
    void followDocument();
    void applyEdit(scrivlet::Range range, const QString& replacement, const QString& actionName,
                   bool joinsLastStep) override;
    void replaceAll(const QString& text) override;
    // The caret the model placed for this document, taken once.
    void takePendingSelection();

    Document& document_;
    std::unique_ptr<EditorController> editor_;
};

}  // namespace agendo::ui
