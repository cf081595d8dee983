/*
 * Joins one document to the editor controller that works on its text. The constructor registers
 * this object with the document as its editing side and connects signals in both directions. After
 * that the document's signals set the read-only state and the caret, while its own edits arrive
 * through applyEdit and replaceAll. The destructor takes the registration back through the stored
 * reference, so the document must outlive this object.
 */
#include "window/document_editor.h"

#include "editor/editor_media.h"
#include "model/document.h"

#include <QTextDocument>

#include <algorithm>

namespace agendo::ui {

DocumentEditor::DocumentEditor(Document& document, AppSettings& settings, TimerClock& clock)
    : document_(document),
      editor_(std::make_unique<EditorController>(document.textDocument(), clock))
{
    document_.setEditing(this);
    connect(editor_.get(), &EditorController::textEdited, &document_, &Document::editorChangedText);
    connect(&document_, &Document::textReplaced, this, &DocumentEditor::followDocument);
    connect(&document_, &Document::inReviewChanged, this, &DocumentEditor::followDocument);
    connect(&document_, &Document::pendingSelectionChanged, this, &DocumentEditor::takePendingSelection);
    connect(&document_, &Document::insertAtCaretRequested, this, [this](const QString& text) {
        // A document too large to edit shows a notice in place of its text, so the insertion is
        // dropped.
        if (!document_.tooLargeToEdit()) editor_->media().insertAtCaret(text);
    });
    // Screen readers tell one open document's editor from another's by name.
    auto nameAfterTitle = [this] { editor_->textView().setAccessibleName(QStringLiteral("Editor: ") + document_.title()); };
    connect(&document_, &Document::titleChanged, this, nameAfterTitle);
    nameAfterTitle();
    editor_->resolveLink = [this](const QString& link) { return document_.resolve(link); };
    editor_->media().hooks.imageDestination = [this] { return document_.imageDestination(); };
    editor_->media().hooks.imagesChanged = [this] { document_.imagesChanged(); };
    // Missing images can be told now that paths resolve.
    editor_->rehighlight();
    // The signals connected above report later changes only, so the present state is applied once
    // here, and a selection already waiting is taken below.
    followDocument();
    editor_->observeSettings(settings);
    takePendingSelection();
}

DocumentEditor::~DocumentEditor()
{
    document_.setEditing(nullptr);
}

void DocumentEditor::followDocument()
{
    editor_->textView().setReadOnly(document_.tooLargeToEdit() || document_.inReview());
    editor_->status().setShowsCounts(!document_.tooLargeToEdit());
}

void DocumentEditor::applyEdit(scrivlet::Range range, const QString& replacement, const QString& actionName,
                               bool joinsLastStep)
{
    // The caret stays on the text it was in: after the edit it moves by the change in length.
    const qsizetype caret = editor_->textView().textCursor().position();
    // If 5 characters replace the range 10 to 13, a caret at 20 moves to 22, one at 11 goes to 15,
    // the end of the new text, and one at 4 or 10 stays.
    qsizetype kept = caret;
    if (caret >= range.end()) kept = caret + replacement.size() - range.length;
    else if (caret > range.location) kept = range.location + replacement.size();
    editor_->apply({range, replacement, {kept, 0}}, actionName, joinsLastStep);
}

void DocumentEditor::replaceAll(const QString& text)
{
    editor_->replaceAllText(text, false);
}

void DocumentEditor::takePendingSelection()
{
    const std::optional<qsizetype> offset = document_.pendingSelection();
    if (!offset) return;
    MarkdownTextView& view = editor_->textView();
    QTextCursor caret = view.textCursor();
    // The offset may lie outside the text. characterCount includes the final paragraph separator,
    // so one less is the last valid position, 0 in an empty document.
    caret.setPosition(int(std::clamp<qsizetype>(*offset, 0, view.document()->characterCount() - 1)));
    view.setTextCursor(caret);
    view.ensureCursorVisible();
    // Cleared so that a later call doesn't move the caret back to a place already taken.
    document_.setPendingSelection(std::nullopt);
}

}  // namespace agendo::ui
