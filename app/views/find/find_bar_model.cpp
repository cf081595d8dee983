/*
 * Turns changes of the query, its options, the document, its text or the sidebar's filter into
 * searches through refreshMatches, and passes the ranges found to apply, which stores them in the
 * editor's marks and updates the counters. Moving to a match and replacing the current one cannot
 * wait for the worker, so they go through finishSearch, which runs the outstanding request on the
 * spot. Both paths share generation_, cancel_ and pending_: whichever starts last raises the old
 * flag and takes a new number, so that a late result is dropped. Views listen to changed() and
 * read the state back.
 */
#include "views/find/find_bar_model.h"

#include "editor/editor_controller.h"
#include "editor/find_marks.h"
#include "editor/markdown_text_view.h"
#include "kit/desktop_hooks.h"
#include "model/document.h"
#include "model/text_difference.h"
#include "model/workspace.h"

#include <QTimer>

#include <algorithm>

namespace agendo::ui {

using scrivlet::Range;

namespace {

const QString invalidPattern = QStringLiteral("Invalid pattern");

Range selectionOf(const EditorController& editor)
{
    QTextCursor cursor = editor.textView().textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

}  // namespace

FindBarModel::FindBarModel(Workspace& workspace, std::function<EditorController*()> editor, QObject* parent)
    : QObject(parent), workspace_(workspace), editor_(std::move(editor)),
      editWork_(workspace.clock(), editDelay, [this] { refreshMatches(true, false); })
{
    // A slow pattern must not hold up the search of the next keystroke.
    workers_.setMaxThreadCount(4);
    // Kept as a copy, so that searchTextChanged can tell a real change from a repeated signal.
    searchText_ = workspace.filterText();
    connect(&workspace, &Workspace::filterTextChanged, this, &FindBarModel::searchTextChanged);
    connect(&workspace, &Workspace::selectedDocumentChanged, this, [this] { refreshMatches(false, false); });
    // An open bar searches at once and keeps its place among the matches; with the bar closed only
    // the delayed search of textChanged runs.
    connect(&workspace, &Workspace::selectedTextChanged, this, [this] {
        textChanged();
        if (shown_) refreshMatches(true, false);
    });
}

FindBarModel::~FindBarModel()
{
    // The worker's task uses this model, so none may outlive it. Raising the last flag is enough:
    // refreshMatches raised each earlier one before replacing it.
    if (cancel_) cancel_->store(true);
    workers_.waitForDone();
}

void FindBarModel::setQuery(const QString& query)
{
    if (query == query_) return;
    query_ = query;
    emit changed();
    refreshMatches(false, false);
}

void FindBarModel::setReplacement(const QString& replacement)
{
    if (replacement == replacement_) return;
    replacement_ = replacement;
    // The replacement has no part in what matches, so no search follows.
    emit changed();
}

void FindBarModel::setMatchCase(bool on)
{
    options_.matchCase = on;
    emit changed();
    refreshMatches(false, false);
}

void FindBarModel::setWholeWord(bool on)
{
    options_.wholeWord = on;
    emit changed();
    refreshMatches(false, false);
}

void FindBarModel::setUseRegex(bool on)
{
    options_.useRegex = on;
    emit changed();
    refreshMatches(false, false);
}

void FindBarModel::setShown(bool shown)
{
    if (shown_ == shown) return;
    shown_ = shown;
    // The view answers by showing or hiding itself, and from there starts the search or has the
    // marks cleared.
    emit shownChanged();
}

void FindBarModel::setShowsReplace(bool shows)
{
    if (showsReplace_ == shows) return;
    showsReplace_ = shows;
    emit showsReplaceChanged();
}

bool FindBarModel::usesSearch() const
{
    if (shown_ && !query_.isEmpty()) return false;
    return searchTextPattern(searchText_).has_value();
}

std::optional<QRegularExpression> FindBarModel::regex()
{
    if (query_.isEmpty()) return std::nullopt;
    QRegularExpression pattern = findPattern(query_, options_);
    QString error = pattern.isValid() ? QString() : invalidPattern;
    // Signalled only on a change, since every refresh that uses the query compiles it again.
    if (error != regexError_) {
        regexError_ = error;
        emit changed();
    }
    if (!pattern.isValid()) return std::nullopt;
    return pattern;
}

std::optional<QRegularExpression> FindBarModel::searchPattern(bool includeHiddenFind)
{
    if (usesSearch()) return searchTextPattern(searchText_);
    // Compiled before the test for a closed bar, so that regexError_ follows the query in either
    // state.
    std::optional<QRegularExpression> pattern = regex();
    // Find Next and Find Previous pass true to use the query of a closed bar. Ordinary refreshes
    // pass false, get no pattern from a closed bar and so clear its marks.
    if (!pattern || !(includeHiddenFind || shown_)) return std::nullopt;
    return pattern;
}

void FindBarModel::refreshMatches(bool keepIndex, bool includeHiddenFind)
{
    EditorController* editor = editor_();
    if (!editor) return;
    if (cancel_) cancel_->store(true);
    // Counted up before the pattern is known, so that a refresh that only clears the marks also
    // voids a result already on its way.
    const quint64 generation = ++generation_;
    std::optional<QRegularExpression> pattern = searchPattern(includeHiddenFind);
    if (followUnavailable() || !pattern) {
        pending_.reset();
        clearMatches(*editor);
        return;
    }
    // Remembered until the result is delivered, so that finishSearch can run the same request
    // without waiting for the worker.
    pending_ = Request{keepIndex, includeHiddenFind};
    cancel_ = std::make_shared<std::atomic_bool>(false);
    // The editor may be destroyed while the worker runs; the pointer then turns null and the
    // result is dropped.
    QPointer<EditorController> target(editor);
    const quint64 revision = editor->textRevision();
    // The captures are evaluated here, on the calling thread, so the worker never touches the
    // editor for its text.
    workers_.start([this, cancel = cancel_, source = pattern->pattern(), flags = pattern->patternOptions(),
                    text = editor->text(), generation, target, revision, keepIndex] {
        // A pattern of its own: the compiled form is not shared between threads.
        std::vector<Range> matches = findMatchesIn(QRegularExpression(source, flags), text, cancel.get());
        // A cancelled search returns only the matches found so far, which must not pass for a full
        // result.
        if (cancel->load()) return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, target, revision, keepIndex, matches = std::move(matches)]() mutable {
                // A newer search, another document or a newer text: this result is void.
                if (generation != generation_ || !target || target != editor_() || target->textRevision() != revision)
                    return;
                pending_.reset();
                apply(*target, std::move(matches), keepIndex);
                emit matchesDelivered();
            },
            Qt::QueuedConnection);
    });
}

void FindBarModel::finishSearch()
{
    EditorController* editor = editor_();
    // Without an outstanding request the marks stay as they are, so calling this again costs
    // nothing.
    if (!editor || !pending_) return;
    Request request = *pending_;
    pending_.reset();
    if (cancel_) cancel_->store(true);
    // A result may already wait in the event queue, where the cancel flag no longer stops it; the
    // new number does.
    ++generation_;
    std::optional<QRegularExpression> pattern = searchPattern(request.includeHiddenFind);
    if (!pattern) {
        clearMatches(*editor);
        return;
    }
    apply(*editor, findMatchesIn(*pattern, editor->text()), request.keepIndex);
}

// Outdated marks become a request that keeps the index. It includes a hidden find, because the
// marks may stem from Find Next with the bar closed and would otherwise be cleared.
void FindBarModel::ensureCurrent(EditorController& editor)
{
    // Matches of an older text would select or replace the wrong characters.
    if (!pending_ && !editor.findMarks().matches().empty() && editor.findMarks().revision() != editor.textRevision())
        pending_ = Request{true, true};
    finishSearch();
}

void FindBarModel::apply(EditorController& editor, std::vector<Range> matches, bool keepIndex)
{
    qsizetype index = 0;
    if (keepIndex) {
        index = editor.findMarks().index();
    } else {
        qsizetype start = selectionOf(editor).location;
        // The first match at or after the selection's start becomes current, wrapping to the first
        // one. With matches at 3, 10 and 20, a start of 12 gives index 2, and a start of 25 gives
        // 0.
        auto at = std::lower_bound(matches.begin(), matches.end(), start,
                                   [](const Range& match, qsizetype from) { return match.location < from; });
        index = at == matches.end() ? 0 : at - matches.begin();
    }
    // A kept index can lie past the end of a shorter list. The inner max keeps the upper bound at
    // 0 for an empty list, as std::clamp needs bounds in order.
    index = std::clamp<qsizetype>(index, 0, std::max<qsizetype>(qsizetype(matches.size()) - 1, 0));
    // Read before the list is moved into the marks.
    int count = int(matches.size());
    editor.findMarks().setMatches(std::move(matches), index, editor.textRevision());
    setCounters(count, count == 0 ? 0 : int(index) + 1);
}

void FindBarModel::clearMatches(EditorController& editor)
{
    editor.findMarks().setMatches({}, 0, editor.textRevision());
    setCounters(0, 0);
}

bool FindBarModel::followUnavailable()
{
    const Document* selected = workspace_.selected();
    // No selected document counts as available.
    const bool unavailable = selected && selected->tooLargeToEdit();
    if (unavailable != unavailable_) {
        unavailable_ = unavailable;
        emit changed();
    }
    return unavailable;
}

void FindBarModel::setCounters(int count, int current)
{
    if (count == matchCount_ && current == currentIndex_) return;
    matchCount_ = count;
    currentIndex_ = current;
    emit changed();
}

void FindBarModel::searchTextChanged()
{
    if (workspace_.filterText() == searchText_) return;
    searchText_ = workspace_.filterText();
    refreshMatches(false, false);
}

void FindBarModel::textChanged()
{
    EditorController* editor = editor_();
    // With no sidebar text in use and no marks to correct, typing schedules nothing.
    if (!usesSearch() && (!editor || editor->findMarks().matches().empty())) return;
    editWork_.schedule();
}

void FindBarModel::showFind(bool withReplace)
{
    setShowsReplace(withReplace);
    // Opened before the selection is taken, since the search that follows ignores the query of a
    // closed bar.
    setShown(true);
    useSelectionIfAny();
    // A counter rather than a flag, so that the command asks for the focus again when the bar is
    // already open. It comes last, so that the field selects the new query.
    ++focusRequested_;
    emit focusRequestedChanged();
}

void FindBarModel::useSelectionIfAny()
{
    EditorController* editor = editor_();
    if (!editor) return;
    QString selected = editor->textView().textCursor().selectedText();
    // QTextCursor gives line breaks between paragraphs as U+2029, hence the test for that
    // separator beside the newline.
    bool oneLine = !selected.contains(QChar::ParagraphSeparator) && !selected.contains(u'\n');
    if (!selected.isEmpty() && selected.size() < 200 && oneLine) {
        // In regex mode the selection is still meant literally: "a.b" becomes "a\.b". The member
        // is set directly, as the refresh below runs anyway.
        query_ = options_.useRegex ? QRegularExpression::escape(selected) : selected;
        emit changed();
    }
    refreshMatches(false, false);
}

void FindBarModel::select(qsizetype index)
{
    EditorController* editor = editor_();
    if (editor) ensureCurrent(*editor);
    if (!editor || editor->findMarks().matches().empty()) {
        desktopHooks().beep();
        return;
    }
    std::vector<Range> matches = editor->findMarks().matches();
    const qsizetype count = qsizetype(matches.size());
    // Wraps at both ends. With 5 matches, -1 gives (-1 + 5) % 5 = 4 and 5 gives 0, so callers may
    // pass an index one step outside the list.
    index = ((index % count) + count) % count;
    // Taken before the list is moved away in the next step.
    Range match = matches[size_t(index)];
    editor->findMarks().setMatches(std::move(matches), index, editor->textRevision());
    editor->findMarks().reveal(match);
    setCounters(int(count), int(index) + 1);
}

EditorController* FindBarModel::editorToMoveIn()
{
    EditorController* editor = editor_();
    if (!editor) return nullptr;
    ensureCurrent(*editor);
    // Find Next and Previous also search while the bar is hidden.
    if (editor->findMarks().matches().empty()) {
        // The index is not kept, so that the search starts from the selection. If it finds
        // nothing, the list stays empty and select beeps.
        pending_ = Request{false, true};
        finishSearch();
    }
    return editor;
}

void FindBarModel::next()
{
    EditorController* editor = editorToMoveIn();
    if (!editor) return;
    const std::vector<Range>& matches = editor->findMarks().matches();
    Range selection = selectionOf(*editor);
    // Starts from the selection, not from the current match, so that Find Next follows a caret the
    // user has moved. With matches at 3, 10 and 20 and a caret at 5, the candidate is index 1.
    auto after = std::lower_bound(matches.begin(), matches.end(), selection.end(),
                                  [](const Range& match, qsizetype end) { return match.location < end; });
    qsizetype candidate = after == matches.end() ? 0 : after - matches.begin();
    qsizetype current = editor->findMarks().index();
    if (current >= 0 && current < qsizetype(matches.size()) && matches[size_t(current)] == selection)
        candidate = current + 1;
    select(candidate);
}

void FindBarModel::previous()
{
    EditorController* editor = editorToMoveIn();
    if (!editor) return;
    // Steps back from the current match wherever the caret is; from index 0 this passes -1, which
    // select wraps to the last match.
    select(editor->findMarks().index() - 1);
}

void FindBarModel::replaceCurrent()
{
    EditorController* editor = editor_();
    std::optional<QRegularExpression> pattern = regex();
    if (!editor || !pattern) return;
    ensureCurrent(*editor);
    const qsizetype index = editor->findMarks().index();
    // Also ends the replacement when there are no matches, as index 0 is then already past the
    // end.
    if (index < 0 || index >= qsizetype(editor->findMarks().matches().size())) return;
    Range range = editor->findMarks().matches()[size_t(index)];
    QString text = options_.useRegex ? QString() : replacement_;
    if (options_.useRegex) {
        // Matched in the whole text, so that lookarounds see the match's surroundings.
        QRegularExpressionMatch match = pattern->match(editor->text(), range.location,
                                                       QRegularExpression::NormalMatch,
                                                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch()) return;
        text = expandTemplate(replacement_, match);
    }
    // The caret goes behind the new text: a match at 10 replaced by 5 characters leaves it at 15.
    editor->apply({range, text, {range.location + text.size(), 0}}, QStringLiteral("Replace"));
    // Searched at once, because the edit has shifted the ranges behind it and select needs their
    // new places.
    pending_ = Request{true, false};
    finishSearch();
    qsizetype remaining = qsizetype(editor->findMarks().matches().size());
    // The kept index now names the following match, if the new text does not match itself: of 5
    // matches, replacing index 1 leaves 4, and index 1 is the former third. After the last one is
    // replaced, nothing is selected and no beep sounds.
    if (remaining > 0) select(std::min(editor->findMarks().index(), remaining - 1));
}

void FindBarModel::replaceAll()
{
    EditorController* editor = editor_();
    std::optional<QRegularExpression> pattern = regex();
    if (!editor || !pattern) return;
    QString text = editor->text();
    QString result = replaceEveryMatch(*pattern, text, replacement_, !options_.useRegex);
    if (result == text) return;
    // Only the differing stretch is edited, not the whole text.
    TextDifference change = textDifference(text, result);
    // The result can be shorter than the old caret position.
    qsizetype caret = std::min(selectionOf(*editor).location, result.size());
    // Each mark holds a cursor that the document moves at every step of the edit.
    clearMatches(*editor);
    editor->apply({change.range, change.replacement, {caret, 0}}, QStringLiteral("Replace All"));
    refreshMatches(false, false);
}

void FindBarModel::close()
{
    EditorController* editor = editor_();
    if (!editor) return;
    // Run from the event loop with the bar already closed, so the query no longer counts: the
    // marks are cleared or give way to those of the sidebar's text.
    QTimer::singleShot(0, this, [this] { refreshMatches(false, false); });
    editor->textView().setFocus();
}

}  // namespace agendo::ui
