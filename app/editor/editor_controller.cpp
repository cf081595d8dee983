/*
 * Keeps a plain text editor's document, block scan, highlighting, spelling marks, undo names and
 * status in step while its text changes. Qt reports an edit in two stages: contentsChange collects
 * the altered range in `pending_`, then textChanged lets textDidChange update `scan_` from it,
 * highlight the lines around it and tell the tables and listeners. Programmed edits go through
 * applyChanges and come back along the same path. While `quiet_` is set both handlers stand aside,
 * so code that sets it has to bring the scan and highlighting up to date itself. Lines out of view
 * wait until a scroll timer finds them showing, and the status follows on a timer of its own.
 */
#include "editor/editor_controller.h"

#include "editor/completion_popup.h"
#include "editor/editor_media.h"
#include "editor/find_marks.h"
#include "editor/inline_display.h"
#include "editor/line_number_ruler.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"
#include "editor/spelling_marks.h"
#include "editor/table_assist.h"
#include "bridge/main_thread.h"
#include "model/app_settings.h"
#include "model/document_text.h"
#include "model/text_difference.h"
#include "kit/desktop_hooks.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace agendo::ui {

namespace {

using scrivlet::LineSpan;
using scrivlet::Range;

constexpr auto scrollPause = std::chrono::milliseconds(40);
// Above this many UTF-16 units the status waits longer, above the second it counts off the main thread.
constexpr qsizetype slowStatusLength = 200'000;
constexpr qsizetype backgroundStatsLength = 300'000;
// An edit across more lines than this is highlighted at once only where it shows.
constexpr qsizetype largeEditLines = 200;

// Where a block lies after an edit that moved the lines below `first` by `diff`.
qsizetype shifted(qsizetype line, qsizetype first, qsizetype diff)
{
    return line > first ? line + diff : line;
}

// A copy of the scan's result from before an edit. updateScan changes `scan_` in place, so without
// the copy there would be nothing left to compare with.
struct Structure {
    std::vector<LineSpan> codeBlocks;
    std::vector<LineSpan> mathBlocks;
    std::optional<LineSpan> frontMatter;
    qsizetype lineCount = 0;
};

bool sameSpans(const std::vector<LineSpan>& old, const std::vector<LineSpan>& now, qsizetype first, qsizetype diff)
{
    return std::equal(old.begin(), old.end(), now.begin(), now.end(), [&](const LineSpan& was, const LineSpan& is) {
        return shifted(was.first, first, diff) == is.first && shifted(was.last, first, diff) == is.last;
    });
}

bool sameStructure(const Structure& old, const scrivlet::BlockScanner& now, qsizetype first, qsizetype diff)
{
    // This test comes first because the next line reads both values once the old one is known to
    // exist.
    if (old.frontMatter.has_value() != now.frontMatter.has_value()) return false;
    if (old.frontMatter && shifted(old.frontMatter->last, first, diff) != now.frontMatter->last) return false;
    return sameSpans(old.codeBlocks, now.codeBlocks, first, diff) && sameSpans(old.mathBlocks, now.mathBlocks, first, diff);
}

// Put first into an undo step, it is taken back last and places the caret. Qt then leaves the
// caret alone: a custom item ends its undo with no edit position.
class CaretOnUndo : public QAbstractUndoItem {
public:
    CaretOnUndo(QPlainTextEdit* view, qsizetype caret) : view_(view), caret_(caret) {}
    void undo() override
    {
        // The item lives in the document's undo stack, and a shared document can outlast the view,
        // so the pointer may have become null by the time the step is undone.
        if (!view_) return;
        QTextCursor cursor(view_->document());
        // The last character counted is the document's closing paragraph mark, so the highest
        // caret position is one less than the count. The text may also be shorter than `caret_`
        // expects.
        cursor.setPosition(int(std::clamp<qsizetype>(caret_, 0, view_->document()->characterCount() - 1)));
        view_->setTextCursor(cursor);
    }
    void redo() override {}

private:
    QPointer<QPlainTextEdit> view_;
    qsizetype caret_;
};

}  // namespace

EditorController::EditorController(const QString& text, TimerClock& clock,
                                   std::unique_ptr<SyntaxHighlighter> highlighter, QObject* parent)
    : EditorController(nullptr, text, clock, std::move(highlighter), parent)
{
}

// Works on a document owned elsewhere: no text is set, a plain SyntaxHighlighter is made, and the
// controller gets no parent.
EditorController::EditorController(QTextDocument& document, TimerClock& clock)
    : EditorController(&document, QString(), clock, nullptr, nullptr)
{
}

EditorController::EditorController(QTextDocument* shared, const QString& text, TimerClock& clock,
                                   std::unique_ptr<SyntaxHighlighter> highlighter, QObject* parent)
    : QObject(parent),
      highlighter_(highlighter ? std::move(highlighter) : std::make_unique<SyntaxHighlighter>()),
      status_(std::make_unique<EditorStatus>(clock)),
      textView_(new MarkdownTextView(*this, shared)),
      scrollHighlightTimer_(clock.createTimer([this] { highlightVisible(); })),
      statusTimer_(clock.createTimer([this] { updateStatus(); })),
      clock_(clock)
{
    // Before the first highlighting, which asks it whether images exist.
    media_ = std::make_unique<EditorMedia>(*this);
    // A shared document's owner gives it its holder; this editor's own document lives as long as it.
    if (!shared) {
        holdSavedForm(*textView_->document(), clock);
        // Set before the signals are connected below, so the opening text does not arrive as an
        // edit.
        textView_->setPlainText(text);
    }
    // The history starts here: what the owner did before is not this editor's to undo.
    textView_->document()->clearUndoRedoStacks();
    textView_->moveCursor(QTextCursor::Start);
    highlighter_->setPalette(HighlightPalette::forPalette(textView_->palette()));
    // A highlighter passed in with its own test keeps it.
    if (!highlighter_->imageExists) highlighter_->imageExists = [this](const QString& path) { return media_->imageExists(path); };
    setBaseFont(highlighter_->baseFont());
    // The document's text, not `text`: it drops carriage returns and may differ.
    rescan();

    QTextDocument* document = textView_->document();
    connect(document, &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        // Qt sends contentsChange ahead of textChanged, so the range is already waiting in
        // `pending_` when textDidChange looks for it. `added - removed` is how far the text behind
        // the edit moved.
        if (!quiet_) didProcessEditing({position, added}, added - removed);
    });
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] {
        if (!quiet_) textDidChange();
    });
    // Names are filed under the number of undo steps there are once the step exists. After undoing
    // from 5 steps to 3, a new edit makes step 4: the old names 4 and 5 belonged to redo steps
    // that are now gone, so they are erased and 4 gets the new name. Plain typing files an empty
    // name.
    connect(document, &QTextDocument::undoCommandAdded, this, [this] {
        int steps = textView_->document()->availableUndoSteps();
        actionNames_.erase(actionNames_.lower_bound(steps), actionNames_.end());
        actionNames_[steps] = applyingActionName_;
    });
    connect(textView_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        scheduleStatusUpdate(true);
        markSpelledWordOnceLeft();
        // A table is not formatted from inside an edit: the pass after it checks.
        if (!applyingEdit_ && !quiet_) tables_->caretMoved(pending_.range.has_value());
    });
    connect(textView_, &QPlainTextEdit::selectionChanged, this, [this] { scheduleStatusUpdate(true); });
    connect(textView_, &MarkdownTextView::scrolled, this, [this] { scrollHighlightTimer_->start(scrollPause); });
    connect(textView_, &MarkdownTextView::paletteChanged, this, [this] {
        highlighter_->setPalette(HighlightPalette::forPalette(textView_->palette()));
        rehighlight();
    });

    completion_ = std::make_unique<CompletionPopup>(*textView_);
    connect(this, &EditorController::textEdited, completion_.get(), [this] {
        if (completion_->isVisible()) completion_->refresh();
    });
    connect(this, &EditorController::languageListRequested, completion_.get(), &CompletionPopup::openLanguages);
    connect(completion_.get(), &CompletionPopup::chosen, this, &EditorController::insertCompletion);
    tables_ = std::make_unique<TableAssist>(*this);
    findMarks_ = std::make_unique<FindMarks>(*this);
    // A re-highlighted line keeps the space the inline display reserved below it.
    highlighter_->spacingAfterLine = [this](qsizetype line) {
        return inlineDisplay_ ? inlineDisplay_->spacingAfterLine(line) : std::nullopt;
    };
    highlightVisible();
    updateStatus();
}

EditorController::~EditorController()
{
    // A shared document outlives the controller, and the view swaps in an empty one as it lets
    // go of it: neither change is the user's edit.
    if (textView_) {
        textView_->document()->disconnect(this);
        textView_->disconnect(this);
    }
    // The popup was built on the view, so it has to go while the view still exists.
    completion_.reset();
    inlineDisplay_.reset();
    // The view may have been put into a window that deletes it first.
    delete textView_.data();
}

qsizetype EditorController::textLength() const
{
    // characterCount includes the closing paragraph mark, so an empty document counts 1 and has
    // length 0.
    return textView_->document()->characterCount() - 1;
}

QString EditorController::lineText(qsizetype line) const
{
    // A line number outside the document finds an invalid block, whose text is empty.
    return textView_->document()->findBlockByNumber(int(line)).text();
}

void EditorController::apply(const scrivlet::TextEdit& edit, const QString& actionName, bool joinsLastStep)
{
    applyChanges({{edit.range, edit.replacement}}, edit.selection, actionName, joinsLastStep);
}

// Makes all changes as one undo step. They are carried out in the order given, each on the text
// the one before has left, so a caller with several ranges from the same original text should pass
// the last one first. `selection` refers to the finished text. A read-only view beeps and nothing
// changes.
void EditorController::applyChanges(const std::vector<Change>& changes, Range selection, const QString& actionName,
                                    bool joinsLastStep)
{
    if (textView_->isReadOnly()) {
        beep();
        return;
    }
    QTextDocument* document = textView_->document();
    QString stepName = actionName;
    std::optional<TextDifference> lastStep;
    // With a redo step waiting, the newest edit is not the one the user last saw applied, so the
    // edit then becomes a step of its own.
    if (joinsLastStep && document->isUndoAvailable() && !document->isRedoAvailable()) {
        // Qt adds to a step only when that step was one edit block, and typing is not: the last
        // step is taken back and made again together with the edit, as one block under its name.
        stepName = undoActionName();
        const QString after = text();
        document->undo();
        // Holds what the undone step did, as one replacement in the text as it is now, ready to be
        // repeated inside the new block.
        lastStep = textDifference(text(), after);
        // The step taken back no longer counts as available, so its name is the first one dropped
        // here. The handler files it again when the joined block is recorded.
        actionNames_.erase(actionNames_.upper_bound(document->availableUndoSteps()), actionNames_.end());
    }
    QTextCursor cursor(document);
    const auto replace = [&](scrivlet::Range range, const QString& replacement) {
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    };
    // The undoCommandAdded handler reads this name, so it must be set before the block opens and
    // cleared only after it has closed.
    applyingActionName_ = stepName;
    applyingEdit_ = true;
    cursor.beginEditBlock();
    // The exchange uses up the stored caret even when the edit joins the last step and the item is
    // not added, so it cannot leak into a later edit.
    if (std::optional<qsizetype> caret = std::exchange(undoCaret_, std::nullopt); caret && !lastStep)
        document->appendUndoItem(new CaretOnUndo(textView_, *caret));
    // Repeated ahead of the changes, because their ranges count on a text that already contains
    // the last step.
    if (lastStep) replace(lastStep->range, lastStep->replacement);
    for (const Change& change : changes) {
        // Read again for each change, since the one before may have lengthened or shortened the
        // text. Clamping `end` to no less than `start` keeps the range from turning negative.
        qsizetype length = textLength();
        qsizetype start = std::clamp<qsizetype>(change.range.location, 0, length);
        qsizetype end = std::clamp<qsizetype>(change.range.end(), start, length);
        replace({start, end - start}, change.replacement);
    }
    cursor.endEditBlock();
    applyingEdit_ = false;
    applyingActionName_.clear();

    // A selection of 5 at position 8 in a text that is now 10 long shrinks to 2; one that starts
    // beyond the end becomes a caret at the end.
    qsizetype newLength = textLength();
    qsizetype location = std::min(selection.location, newLength);
    qsizetype selected = std::max<qsizetype>(std::min(selection.length, newLength - location), 0);
    QTextCursor placed(textView_->document());
    placed.setPosition(int(location));
    placed.setPosition(int(location + selected), QTextCursor::KeepAnchor);
    textView_->setTextCursor(placed);
    textView_->ensureCursorVisible();
}

// Exchanges the whole text and keeps the caret's position as far as the new text reaches. The
// undoable way is an ordinary edit through apply. The other way empties the undo history and does
// quietly what textDidChange would have done, but without emitting textEdited.
void EditorController::replaceAllText(const QString& text, bool undoable)
{
    qsizetype caret = textView_->textCursor().position();
    if (undoable) {
        apply({{0, textLength()}, text, {std::min<qsizetype>(caret, text.size()), 0}});
        return;
    }
    QTextDocument* document = textView_->document();
    {
        const QScopedValueRollback<bool> quiet(quiet_, true);
        // Turning undo off makes Qt clear its stacks, which is why the step names are cleared with
        // them below.
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document);
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        document->setUndoRedoEnabled(true);
        actionNames_.clear();
        QTextCursor placed(document);
        placed.setPosition(int(std::min<qsizetype>(caret, textLength())));
        textView_->setTextCursor(placed);
    }
    tables_->textReplaced();

    pending_ = {};
    // Ranges tracked before this point carry a lower revision, so trackedRange gives them up:
    // their cursors can't say where their text went.
    replacedRevision_ = ++textRevision_;
    rescan();
    highlightedLines_.clear();
    highlightVisible();
    updateStatus();
    // The cursor handler skipped the tables while `quiet_` was set, so they hear of the caret now
    // that the scan is current.
    tables_->caretMoved(false);
}

QString EditorController::undoActionName() const
{
    auto found = actionNames_.find(textView_->document()->availableUndoSteps());
    return found == actionNames_.end() ? QString() : found->second;
}

QString EditorController::redoActionName() const
{
    // The step to be redone next has the first number above the available ones: with 3 steps
    // available, its name is filed under 4.
    auto found = actionNames_.upper_bound(textView_->document()->availableUndoSteps());
    return found == actionNames_.end() ? QString() : found->second;
}

// The cursor in the result moves along with later edits of the document, and the revision lets
// trackedRange tell whether the whole text was replaced in between.
EditorController::TrackedRange EditorController::track(Range range) const
{
    QTextCursor cursor(textView_->document());
    cursor.setPosition(int(std::clamp<qsizetype>(range.location, 0, textLength())));
    cursor.setPosition(int(std::clamp<qsizetype>(range.end(), 0, textLength())), QTextCursor::KeepAnchor);
    return {cursor, textRevision_};
}

std::optional<Range> EditorController::trackedRange(const TrackedRange& tracked) const
{
    if (replacedRevision_ > tracked.revision || tracked.cursor.isNull()) return std::nullopt;
    qsizetype start = tracked.cursor.selectionStart();
    return Range{start, tracked.cursor.selectionEnd() - start};
}

void EditorController::beep()
{
    desktopHooks().beep();
}

Range EditorController::selectionRange() const
{
    QTextCursor cursor = textView_->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

QString EditorController::text() const
{
    return savedFormOf(*textView_->document());
}

void EditorController::insertCompletion(CompletionKind kind, const CompletionItem& item, scrivlet::Range typed)
{
    // The typed text goes first, as an edit of its own, which leaves the caret where the
    // completion is to be inserted. If no command has the chosen id, this removal is all that
    // happens.
    apply({typed, QString(), {typed.location, 0}});
    if (kind == CompletionKind::language) {
        insertCodeFence(item.payload);
        return;
    }
    const auto& all = scrivlet::SlashCommandCatalog::all();
    auto command = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.id == item.payload; });
    if (command != all.end()) runSlashCommand(*command);
}

std::optional<EditorController::Misspelling> EditorController::misspellingAt(qsizetype index) const
{
    if (!spellChecker_ || scan_.lineStarts.empty()) return std::nullopt;
    qsizetype line = scan_.line(std::clamp<qsizetype>(index, 0, textLength()));
    if (scan_.isInCodeOrFrontMatter(line) || scan_.mathBlockIndex(line)) return std::nullopt;
    QString text = lineText(line);
    qsizetype start = scan_.lineStarts[line];
    SpellChecker* checker = spellChecker_;
    const std::vector<QList<Range>> markup = htmlMarkupOfLines(*textView_->document(), scan_, {line, line});
    for (Range word : misspelledWords(text, [checker](QStringView w) { return checker->isMisspelled(w); },
                                      std::nullopt, markup.empty() ? QList<Range>() : markup.front())) {
        // Both ends count as inside: a word of 4 letters at position 10 is found from 10 up to and
        // including 14, so a caret right behind it still hits. Words are found relative to the
        // line, hence `start` is added for the document's positions.
        if (index >= start + word.location && index <= start + word.end())
            return Misspelling{{start + word.location, word.length}, text.mid(word.location, word.length)};
    }
    return std::nullopt;
}

void EditorController::correctSpelling(const Misspelling& misspelling, const QString& replacement)
{
    qsizetype caret = misspelling.range.location + replacement.size();
    apply({misspelling.range, replacement, {caret, 0}}, QStringLiteral("Correct Spelling"));
}

void EditorController::highlightLines(LineSpan lines, std::optional<qsizetype> spareWordAt)
{
    // Nested inside another quiet change (a caret moved by a whole new text), which stays quiet.
    const QScopedValueRollback<bool> quiet(quiet_, true);
    highlighter_->highlight(*textView_->document(), scan_, lines);
    markSpellingOf(lines, spareWordAt);
}

void EditorController::markSpellingOf(LineSpan lines, std::optional<qsizetype> spareWordAt)
{
    // Stays empty without a loaded checker; markSpelling is called all the same.
    WordTest isMisspelled;
    if (SpellChecker* checker = spellChecker_; checker && checker->isLoaded())
        isMisspelled = [checker](QStringView word) { return checker->isMisspelled(word); };
    markSpelling(*textView_->document(), scan_, lines, isMisspelled, spareWordAt);
}

// Catches up on the word that textDidChange left unmarked because it was being typed. From a
// typing position of 12, moving to 10 across two letters is still inside the word and changes
// nothing; moving across a space, or to another line, marks the line with no word spared.
void EditorController::markSpelledWordOnceLeft()
{
    if (!typedWordCaret_) return;
    QTextBlock block = textView_->document()->findBlock(int(*typedWordCaret_));
    qsizetype caret = textView_->textCursor().position();
    if (block.contains(int(caret))) {
        // Still inside the word while only letters lie between the two positions.
        qsizetype from = std::min(caret, *typedWordCaret_) - block.position();
        qsizetype to = std::max(caret, *typedWordCaret_) - block.position();
        QString between = block.text().mid(from, to - from);
        if (std::all_of(between.begin(), between.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'\''; }))
            return;
    }
    typedWordCaret_.reset();
    // The text may have become shorter than the remembered position.
    if (!block.isValid()) return;
    const QScopedValueRollback<bool> quiet(quiet_, true);
    markSpellingOf({block.blockNumber(), block.blockNumber()}, std::nullopt);
}

void EditorController::highlightVisible()
{
    std::optional<LineSpan> visible = visibleLineRange();
    if (!visible) return;
    bool any = false;
    qsizetype line = visible->first;
    while (line <= visible->last) {
        if (highlightedLines_.contains(line)) {
            ++line;
            continue;
        }
        qsizetype runEnd = line;
        while (runEnd + 1 <= visible->last && !highlightedLines_.contains(runEnd + 1)) ++runEnd;
        highlightLines({line, runEnd});
        for (qsizetype l = line; l <= runEnd; ++l) highlightedLines_.insert(highlightedLines_.end(), l);
        any = true;
        line = runEnd + 1;
    }
    if (any) markRulerDirty();
}

void EditorController::rehighlight()
{
    highlightedLines_.clear();
    highlightVisible();
}

void EditorController::didProcessEditing(Range edited, qsizetype delta)
{
    pending_.add(edited, delta);
}

void EditorController::rescan()
{
    scan_ = scrivlet::BlockScanner::scan(text());
}

void EditorController::updateScan(Range edited, qsizetype delta)
{
    // The text before `edited` is as it was and the text after it moved by `delta`: the lines
    // from the one holding its start to the one holding its end replace those that held it.
    const qsizetype start = std::clamp<qsizetype>(edited.location, 0, textLength());
    const qsizetype end = std::clamp<qsizetype>(edited.end(), start, textLength());
    const qsizetype first = scan_.line(start);
    const qsizetype lastBefore = scan_.line(std::max(end - delta, start));
    const QTextDocument* document = textView_->document();
    QTextBlock block = document->findBlock(int(start));
    const QTextBlock last = document->findBlock(int(end));
    std::vector<QString> texts{block.text()};
    while (block != last && block.next().isValid()) {
        block = block.next();
        texts.push_back(block.text());
    }
    // The views point into `texts`, which therefore has to stay alive and unchanged during the
    // call.
    scan_.replaceLines(first, lastBefore, std::vector<QStringView>(texts.begin(), texts.end()));
}

void EditorController::textDidChange()
{
    // Taken before the scan is updated, or the comparison below would find no difference.
    Structure old{scan_.codeBlocks, scan_.mathBlocks, scan_.frontMatter, qsizetype(scan_.lineStarts.size())};
    Range pending = pending_.range.value_or(Range{});
    if (scan_.lineStarts.empty()) rescan();
    else if (pending_.range) updateScan(pending, pending_.delta);
    // Emptied before anything below can edit the text again, so a following edit starts its own
    // range.
    pending_ = {};
    ++textRevision_;

    qsizetype length = textLength();
    qsizetype lineCount = qsizetype(scan_.lineStarts.size());
    qsizetype first = scan_.line(std::min(std::max<qsizetype>(length - 1, 0), pending.location));
    qsizetype last = scan_.line(std::min(length, pending.end()));
    qsizetype diff = lineCount - old.lineCount;

    // Lines away from the edit keep their highlighting only if no block began, ended or changed
    // its extent. A newly typed code fence can change the meaning of everything below it, so then
    // all lines are forgotten and those showing are done afresh.
    if (sameStructure(old, scan_, first, diff)) {
        if (diff != 0) {
            std::set<qsizetype> moved;
            for (qsizetype line : highlightedLines_) {
                qsizetype target = line > first ? line + diff : line;
                // When lines vanish, those that would land on or above `first` are dropped. With
                // `first` 4 and two lines removed, 5 and 6 would become 3 and 4 and go, while 7
                // becomes 5. Targets rise in order, so inserting at the end is cheap.
                if (target > first || line <= first) moved.insert(moved.end(), target);
            }
            highlightedLines_ = std::move(moved);
        }
    } else {
        highlightedLines_.clear();
        highlightVisible();
    }

    // One line on either side of the edit is highlighted with it, within the bounds of the
    // document.
    qsizetype from = std::max<qsizetype>(first - 1, 0);
    qsizetype to = std::min(last + 1, lineCount - 1);
    if (to - from >= largeEditLines) {
        // Return in a 10,000-item numbered list renumbers every item after it: highlighting them
        // all took 35 ms. Only what shows is highlighted now; the rest waits to scroll into view.
        for (auto it = highlightedLines_.lower_bound(from); it != highlightedLines_.end() && *it <= to;)
            it = highlightedLines_.erase(it);
        std::optional<LineSpan> visible = visibleLineRange();
        if (visible) {
            from = std::max(from, visible->first);
            to = std::min(to, visible->last);
        } else {
            // Makes the range empty, so the block below is skipped when nothing shows.
            to = from - 1;
        }
    }
    if (to >= from) {
        // The word being typed is marked once the caret leaves it.
        QTextCursor caret = textView_->textCursor();
        typedWordCaret_ = caret.hasSelection() ? std::nullopt : std::optional<qsizetype>(caret.position());
        highlightLines({from, to}, typedWordCaret_);
        for (qsizetype line = from; line <= to; ++line) highlightedLines_.insert(line);
    }

    // The tables are told before the listeners and again at the very end, when the scan, the
    // highlighting and the status timer have all been dealt with.
    tables_->textChanging(textView_->document()->availableUndoSteps());

    emit textEdited();
    markRulerDirty();
    scheduleStatusUpdate(false);
    tables_->textChangeSettled();
}

void EditorController::markRulerDirty()
{
    if (LineNumberRuler* ruler = textView_->lineNumberRuler(); ruler && ruler->isVisible()) ruler->update();
}

void EditorController::scheduleStatusUpdate(bool quick)
{
    using std::chrono::milliseconds;
    // A long text gets 400 ms for caret moves too, since updateStatus counts the whole text
    // whenever nothing is selected. Otherwise a caret move waits 30 ms and an edit 120 ms.
    milliseconds delay = textLength() > slowStatusLength ? milliseconds(400) : milliseconds(quick ? 30 : 120);
    statusTimer_->start(delay);
}

void EditorController::updateStatus()
{
    QTextCursor cursor = textView_->textCursor();
    qsizetype start = cursor.selectionStart();
    qsizetype selected = cursor.selectionEnd() - start;
    qsizetype line = scan_.lineStarts.empty() ? 0 : scan_.line(start);
    qsizetype lineStart = scan_.lineStarts.empty() ? 0 : scan_.lineStarts[line];
    // Shown counting from 1: a caret at 25 in a line that starts at 20 is in column 6.
    status_->setCaret(line + 1, start - lineStart + 1, selected > 0);

    QString counted = selected > 0 ? savedFormOfSelection(cursor) : text();
    // Drawn before counting starts and handed back with the result, so that the status can tell
    // which request a late result belongs to.
    std::uint64_t generation = status_->beginStatsComputation();
    if (counted.size() <= backgroundStatsLength) {
        status_->publishStats(generation, scrivlet::TextStats::compute(counted));
        return;
    }
    // The controller may be gone before the count is done, so the task holds a guarded pointer and
    // its own string and touches neither the controller nor the document. The result returns to
    // the main thread to be published.
    QPointer<EditorStatus> status = status_.get();
    QThreadPool::globalInstance()->start([status, generation, counted = std::move(counted)] {
        scrivlet::TextStats stats = scrivlet::TextStats::compute(counted);
        postToMainThread(status, [generation, stats](EditorStatus& target) { target.publishStats(generation, stats); });
    });
}

}  // namespace agendo::ui
