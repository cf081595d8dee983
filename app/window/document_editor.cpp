#include "window/document_editor.h"

#include "editor/editor_limits.h"
#include "editor/editor_media.h"
#include "model/document.h"

#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace agendo::ui {
namespace {

constexpr qsizetype longestSplice = 4096;

}  // namespace

DocumentEditor::DocumentEditor(Document& document, AppSettings& settings, TimerClock& clock)
    : document_(document),
      notice_(tooLargeToEditNotice(document.text())),
      editor_(std::make_unique<EditorController>(notice_.value_or(document.text()), clock))
{
    connect(editor_->textView().document(), &QTextDocument::contentsChange, this, &DocumentEditor::noteChange);
    connect(editor_.get(), &EditorController::textEdited, this, [this] {
        if (replacing_ || notice_) return;
        const bool canRedo = editor_->textView().document()->isRedoAvailable();
        // Rebuilding a long text on every keystroke made typing lag.
        if (!spliceChangeIntoDocument(canRedo)) document_.setText(editor_->text(), canRedo);
    });
    connect(&document_, &Document::textReplaced, this, [this] {
        notice_ = tooLargeToEditNotice(document_.text());
        replacing_ = true;
        editor_->replaceAllText(notice_.value_or(document_.text()), false);
        replacing_ = false;
        changedFrom_ = -1;
        followReadOnly();
    });
    connect(&document_, &Document::editApplied, this, &DocumentEditor::applyDocumentEdit);
    connect(&document_, &Document::inReviewChanged, this, &DocumentEditor::followReadOnly);
    connect(&document_, &Document::pendingSelectionChanged, this, &DocumentEditor::takePendingSelection);
    connect(&document_, &Document::insertAtCaretRequested, &editor_->media(), &EditorMedia::insertAtCaret);
    // Screen readers tell one open document's editor from another's by name.
    auto nameAfterTitle = [this] { editor_->textView().setAccessibleName(QStringLiteral("Editor: ") + document_.title()); };
    connect(&document_, &Document::titleChanged, this, nameAfterTitle);
    nameAfterTitle();
    editor_->resolveLink = [this](const QString& link) { return document_.resolve(link); };
    editor_->media().hooks.imageDestination = [this] { return document_.imageDestination(); };
    editor_->media().hooks.imagesChanged = [this] { document_.imagesChanged(); };
    // Missing images can be told now that paths resolve.
    editor_->rehighlight();
    followReadOnly();
    editor_->observeSettings(settings);
    takePendingSelection();
}

DocumentEditor::~DocumentEditor() = default;

void DocumentEditor::followReadOnly()
{
    editor_->textView().setReadOnly(notice_ || document_.inReview());
}

void DocumentEditor::applyDocumentEdit(scrivlet::Range range, const QString& replacement, const QString& actionName,
                                       bool joinsLastStep)
{
    // The document changed its own text; the editor shows none of it.
    if (notice_) return;
    // The caret stays on the text it was in: after the edit it moves by the change in length.
    const qsizetype caret = editor_->textView().textCursor().position();
    qsizetype kept = caret;
    if (caret >= range.end()) kept = caret + replacement.size() - range.length;
    else if (caret > range.location) kept = range.location + replacement.size();
    replacing_ = true;
    editor_->apply({range, replacement, {kept, 0}}, actionName, joinsLastStep);
    replacing_ = false;
    changedFrom_ = -1;
}

void DocumentEditor::noteChange(int position, int removed, int added)
{
    const qsizetype length = editor_->textView().document()->characterCount() - 1;
    if (changedFrom_ < 0) {
        changedFrom_ = position;
        lengthBefore_ = length - added + removed;
        unchangedTail_ = lengthBefore_;
    }
    changedFrom_ = std::min<qsizetype>(changedFrom_, position);
    unchangedTail_ = std::clamp<qsizetype>(length - position - added, 0, unchangedTail_);
}

bool DocumentEditor::spliceChangeIntoDocument(bool canRedo)
{
    const qsizetype from = std::exchange(changedFrom_, -1);
    const QTextDocument* text = editor_->textView().document();
    const qsizetype length = text->characterCount() - 1;
    const qsizetype insertEnd = length - unchangedTail_;
    const qsizetype removedEnd = lengthBefore_ - unchangedTail_;
    // A long span (a reload, a whole-text replacement) is read in one piece.
    if (from < 0 || insertEnd < from || removedEnd < from || insertEnd - from > longestSplice) return false;
    QString insert(insertEnd - from, Qt::Uninitialized);
    for (qsizetype i = from; i < insertEnd; ++i) {
        const QChar c = text->characterAt(int(i));
        insert[i - from] = c == QChar::ParagraphSeparator ? QChar(u'\n') : c;
    }
    return document_.spliceText({from, removedEnd - from}, insert, lengthBefore_, canRedo);
}

void DocumentEditor::takePendingSelection()
{
    const std::optional<qsizetype> offset = document_.pendingSelection();
    if (!offset) return;
    MarkdownTextView& view = editor_->textView();
    QTextCursor caret = view.textCursor();
    caret.setPosition(int(std::clamp<qsizetype>(*offset, 0, view.document()->characterCount() - 1)));
    view.setTextCursor(caret);
    view.ensureCursorVisible();
    document_.setPendingSelection(std::nullopt);
}

}  // namespace agendo::ui
