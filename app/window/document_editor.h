// The editor of one open document, made on first use and kept while the
// document is open: typing reaches the document (dirty state, autosave), and
// the document's own changes reach the editor, a reload as a new text and an
// edit made for the user as one named undo step, as do the caret it places
// and the text it inserts at the caret. A document in review is read-only; one
// too large for the editor shows a notice in place of its text, read-only, and
// keeps its own text untouched by the editor.
// The editor follows the editor preferences.
#pragma once

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"

#include <QObject>

#include <memory>
#include <optional>

namespace agendo::ui {

class AppSettings;
class Document;

class DocumentEditor : public QObject {
    Q_OBJECT
public:
    DocumentEditor(Document& document, AppSettings& settings, TimerClock& clock);
    ~DocumentEditor() override;

    Document& document() const { return document_; }
    EditorController& editor() const { return *editor_; }

private:
    void followReadOnly();
    void applyDocumentEdit(scrivlet::Range range, const QString& replacement, const QString& actionName,
                           bool joinsLastStep);
    // The caret the model placed for this document, taken once.
    void takePendingSelection();
    // Widens the span of the editor's text changed since the document last had it.
    void noteChange(int position, int removed, int added);
    // Hands the document that span in place of the whole text; false when it can't.
    bool spliceChangeIntoDocument(bool canRedo);

    Document& document_;
    // Shown in place of a text too large for the editor.
    std::optional<QString> notice_;
    std::unique_ptr<EditorController> editor_;
    // Set while the document's change is written into the editor, so it isn't taken back as typing.
    bool replacing_ = false;
    // The editor's text changed from `changedFrom_` (none: -1) up to its last
    // `unchangedTail_` characters since it was `lengthBefore_` long.
    qsizetype changedFrom_ = -1;
    qsizetype unchangedTail_ = 0;
    qsizetype lengthBefore_ = 0;
};

}  // namespace agendo::ui
