// The controller of one document's Markdown editor. It owns the text view, the highlighter and
// the status model, and every change to the editor's text passes through it: edits applied as
// one named undo step, the whole text replaced after a reload, and typing. After each change it
// brings its block scan up to date and re-highlights only what the change can have restyled;
// lines that scroll into view are highlighted when they arrive.
//
// Each Markdown editing rule has one owner, and the app calls only that one: list continuation
// on Return, list indentation on Tab and task boxes (a click in the editor or the preview, the
// Toggle Task command) are the toolkit's scrivlet::MarkdownEditing (listContinuation, isListLine,
// toggleTaskBox, toggleTask); highlighting is this folder's SyntaxHighlighter over the toolkit's
// BlockScanner. The core's highlight_markdown, list_continuation and toggle_task_* are not
// called from the app.
#pragma once

#include "editor/completion_list.h"
#include "editor/editor_status.h"
#include "editor/format_command.h"
#include "editor/image_input.h"
#include "editor/link_dialog.h"
#include "editor/pending_edit.h"
#include "editor/spell_checker.h"
#include "editor/syntax_highlighter.h"
#include "editor/table_op.h"
#include "model/debouncer.h"
#include "model/document.h"
#include "model/timer_clock.h"

#include <scrivlet/block_scanner.h>
#include <scrivlet/link_finder.h>
#include <scrivlet/slash_commands.h>
#include <scrivlet/table_editor.h>
#include <scrivlet/text_edit.h>

#include <QObject>
#include <QPointer>
#include <QMenu>
#include <QRect>
#include <QTextCursor>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>


namespace agendo::ui {

class AppSettings;
class CompletionPopup;
class InlineDisplay;
class EditorMedia;
class FindMarks;
class MarkdownTextView;
class TableAssist;

class EditorController : public QObject {
    Q_OBJECT
public:
    // `highlighter` defaults to a SyntaxHighlighter; `clock` drives the scroll and status timers.
    EditorController(const QString& text, TimerClock& clock,
                     std::unique_ptr<SyntaxHighlighter> highlighter = nullptr, QObject* parent = nullptr);
    // Edits `document`, which stays its owner's (an open Document) and must outlive the controller.
    EditorController(QTextDocument& document, TimerClock& clock);
    ~EditorController() override;

    MarkdownTextView& textView() const { return *textView_; }
    // The text as it is to be saved.
    QString text() const;
    SyntaxHighlighter& highlighter() const { return *highlighter_; }
    EditorStatus& status() const { return *status_; }
    const scrivlet::BlockScanner& scan() const { return scan_; }
    const std::set<qsizetype>& highlightedLines() const { return highlightedLines_; }
    // The list of slash commands and code-fence languages shown under the caret.
    CompletionPopup& completion() const { return *completion_; }

    // Applies the edit as one undo step named `actionName` (none when empty), then selects the
    // edit's selection clamped to the new text. A read-only view only beeps. When `joinsLastStep`,
    // the edit becomes part of the last undo step, which keeps its name; without one, or with
    // steps to redo, it is a step of its own.
    void apply(const scrivlet::TextEdit& edit, const QString& actionName = {}, bool joinsLastStep = false);
    // Where undoing the next apply() puts the caret (none: where Qt puts it).
    void setCaretOnUndo(qsizetype caret) { undoCaret_ = caret; }
    // Several replacements as one undo step, each in the offsets the ones before it left.
    struct Change {
        scrivlet::Range range;
        QString replacement;
    };
    void applyChanges(const std::vector<Change>& changes, scrivlet::Range selection, const QString& actionName = {},
                      bool joinsLastStep = false);
    // Replaces the whole text keeping the caret where it was (or at the new end). Not undoable:
    // the undo history is cleared as well.
    void replaceAllText(const QString& text, bool undoable);
    // The names of the steps undo and redo would take back; empty when unnamed or none.
    QString undoActionName() const;
    QString redoActionName() const;

    void setBaseFont(const QFont& font);
    // Each row is this many times its natural height (at least once).
    void setLineHeightMultiple(double multiple);
    void setSoftWrap(bool on);
    void setLineNumbersVisible(bool on);
    // Misspelled words on the highlighted lines are underlined while a checker is set; none
    // turns spell checking off, and so does the checker's destruction.
    void setSpellChecker(SpellChecker* checker);
    SpellChecker* spellChecker() const { return spellChecker_; }

    // Font, line height, wrapping, line numbers and spell checking from the preferences (the
    // grammar preference has no checker here). Re-highlights when the font or the checker changed,
    // or when asked.
    void applySettings(const AppSettings& settings, bool rehighlightAll);
    // Applies them now, then again 50 ms after each burst of changes to them.
    void observeSettings(AppSettings& settings);

    qsizetype textLength() const;
    QString lineText(qsizetype line) const;
    scrivlet::Range selectionRange() const;
    // UTF-16 range of the line with its line break; an empty range at the end for other indexes.
    scrivlet::Range lineRange(qsizetype line) const;
    // From the first line's start to the last line's end, its final line feed left out.
    scrivlet::Range lineRangeChars(scrivlet::LineSpan lines) const;
    struct LinesAround {
        QStringList lines;
        qsizetype offset = 0;
    };
    LinesAround linesAround(qsizetype line, qsizetype radius) const;
    void scrollToLine(qsizetype line, bool alignTop, bool select);
    std::optional<qsizetype> characterIndexAtVisibleY(qreal y) const;
    QRect rectForCharacterAt(qsizetype index) const;
    // Top of a line's first row and bottom of its last row, in viewport coordinates, the space
    // reserved below the line left out; none for a line past the text.
    std::optional<qreal> textTop(qsizetype line) const;
    std::optional<qreal> textBottom(qsizetype line) const;
    // Images, diagrams and formulas shown below their lines; created on first use.
    InlineDisplay& inlineDisplay();
    // An odd number of backticks between the line start and `index`.
    bool isInInlineCode(qsizetype index) const;

    struct Misspelling {
        scrivlet::Range range;
        QString word;
    };
    // The word marked misspelled that holds `index` or ends at it; none while not spell checking.
    std::optional<Misspelling> misspellingAt(qsizetype index) const;
    // Replaces the word as one undo step "Correct Spelling", the caret after the replacement.
    void correctSpelling(const Misspelling& misspelling, const QString& replacement);

    // The visible lines with 20 lines of margin above and 40 below; 0...80 while not shown.
    std::optional<scrivlet::LineSpan> visibleLineRange() const;
    // Highlights the visible lines that are not highlighted yet.
    void highlightVisible();
    // Drops all highlighting and highlights the visible lines again (palette or font change).
    void rehighlight();

    // The two stages of a text change: the document reports each processed edit, and the pass
    // after the change consumes them.
    void didProcessEditing(scrivlet::Range edited, qsizetype delta);
    void textDidChange();

    void scheduleStatusUpdate(bool quick);
    void updateStatus();

    // Counts every change of the text, reloads included.
    quint64 textRevision() const { return textRevision_; }
    // A range that follows the edits made after it was taken, until the whole text is replaced.
    struct TrackedRange {
        QTextCursor cursor;
        quint64 revision = 0;
    };
    TrackedRange track(scrivlet::Range range) const;
    // Where the range lies now; nothing when the text was reloaded since it was taken.
    std::optional<scrivlet::Range> trackedRange(const TrackedRange& tracked) const;

    // The preferences read when they are used (auto-pairing, the indent unit, the hover preview);
    // the defaults while none are observed.
    bool autoPairs() const;
    QString indentUnit() const;
    bool showsImageHover() const;
    TimerClock& clock() const { return clock_; }
    // The preferences observed; none before observeSettings().
    const AppSettings* settings() const;

    // --- Format commands (editor_commands.cpp) ---

    // A read-only editor only beeps.
    void perform(FormatCommand command);
    // A command chosen in the slash popup, after the popup removed the typed "/" and query.
    void runSlashCommand(const scrivlet::SlashCommand& command);
    // A fenced code block with `language` at the selection, the caret on its empty line.
    void insertCodeFence(const QString& language);
    // Asks for the link's text and address in a window-modal dialog; see insertLink().
    void showLinkDialog();
    LinkDialog* linkDialog() const { return linkDialog_; }
    // What the link dialog's Insert does with the range it was opened on. A text reloaded
    // meanwhile drops the link with a beep and a status message.
    void insertLink(const TrackedRange& at, const QString& text, const QString& url);
    // Sounds the system beep.
    void beep();

    // --- Keys of the text view (editor_keys.cpp); each is true when it handled the key ---

    // List continuation outside code blocks and the front matter, with nothing selected.
    bool insertNewline();
    // The indent command on list lines and across lines, else the indent unit typed.
    bool insertTab();
    // The outdent command.
    void insertBacktab();
    // An opening character typed over a selection wraps it in the pair, the text kept selected.
    bool autoPair(const QString& typed);
    // Escape: closes the find bar when it is shown.
    bool cancelOperation();
    // Tells whether the find bar was shown and is now closed; set by the window.
    std::function<bool()> closeFindBar;

    // --- Links and images under a position ---

    // The link holding `index`, else the one holding the index before it on the same line; in
    // document offsets.
    std::optional<scrivlet::LinkFinder::Link> link(qsizetype index) const;
    // Asks for the link under `index` to be opened; false when there is none.
    bool openLink(qsizetype index);
    struct ImageRef {
        scrivlet::Range range;
        QString path;  // as written, decoded
        QString alt;
        // The image file, when the document resolves the path to one inside the repo.
        std::optional<QString> file;
        bool isRemote = false;
        scrivlet::Range pathRange;  // the destination as written (the src value of a tag)
        QString raw;                // the text at pathRange
        bool isTag = false;         // an HTML img tag
    };
    // The image reference under `index`, outside code and the front matter.
    std::optional<ImageRef> imageReference(qsizetype index) const;
    // A path written in the document → the file it names inside the repo; set by the document.
    std::function<std::optional<QString>(const QString&)> resolveLink;

    // --- Images and pasted content ---

    EditorMedia& media() const { return *media_; }
    // The new whole text as one undo step changing only the part that differs.
    void replaceText(const QString& newText, const QString& actionName);

    // --- Checklist (editor_checklist.cpp) ---

    // Toggles the task box at `index` (its three characters or just after it), outside code and
    // the front matter, as an undo step of its own; true when the text changed.
    bool handleTodoClick(qsizetype index);
    // Toggles the task box of source line `line` (0-based, lines ending at line feeds) the same way.
    bool toggleTaskBoxOnLine(qsizetype line);
    // Replaces `range` by `text` as an undo step of its own named `actionName`, keeping the
    // selection on the text it was on; false when the view is read-only.
    bool replaceLine(scrivlet::Range range, const QString& text, const QString& actionName);
    // Makes the next change an undo step of its own, apart from the typing before it.
    void startOwnUndoStep();

    // --- Tables ---

    // Table assistance: locating, operations, keys in tables, the toolbar, picker and dialog.
    TableAssist& tables() const { return *tables_; }

    // --- Find marks ---

    // The find bar's matches marked in the view.
    FindMarks& findMarks() const { return *findMarks_; }

signals:
    // After the text-change pass: the document marks itself dirty on it.
    void textEdited();
    // The slash command "codeblock": the popup offers languages typed at `anchor`.
    void languageListRequested(qsizetype anchor);
    // A link in the text was Ctrl-clicked: a web or mail address, or a link as written that the
    // window follows for the document. Image files are opened here.
    void openLinkRequested(const QString& target);
    // The Attach Image command: the window's image picker.
    void pickImageRequested();
    void askAssistantAboutSelection();

private:
    std::optional<scrivlet::Range> taskBoxOnLine(qsizetype line) const;
    // Replaces the typed slash or fence query with what the completion list's item stands for.
    void insertCompletion(CompletionKind kind, const CompletionItem& item, scrivlet::Range typed);
    // `spareWordAt`: the caret after typing, whose word is not marked misspelled yet.
    void highlightLines(scrivlet::LineSpan lines, std::optional<qsizetype> spareWordAt = std::nullopt);
    void markSpellingOf(scrivlet::LineSpan lines, std::optional<qsizetype> spareWordAt);
    // Marks the word spared while it was typed once the caret has moved elsewhere.
    void markSpelledWordOnceLeft();
    void rescan();
    void markRulerDirty();
    // False when it was the checker in use already.
    bool useSpellChecker(SpellChecker* checker);
    void insertAlert(FormatCommand command);
    void insertFootnote();
    void insertFrontMatter();
    void replaceSelection(const QString& text);

    EditorController(QTextDocument* shared, const QString& text, TimerClock& clock,
                     std::unique_ptr<SyntaxHighlighter> highlighter, QObject* parent);
    // Brings the scan up to date after the text in `edited` (in offsets after the edit) replaced
    // what lay there, the text after it moved by `delta`, reading only the lines it touched.
    void updateScan(scrivlet::Range edited, qsizetype delta);

    std::unique_ptr<SyntaxHighlighter> highlighter_;
    std::unique_ptr<EditorStatus> status_;
    QPointer<MarkdownTextView> textView_;
    scrivlet::BlockScanner scan_;
    std::set<qsizetype> highlightedLines_;
    PendingEdit pending_;
    // Set while the controller changes the document in ways the pipeline must not see.
    bool quiet_ = false;
    QString applyingActionName_;
    // The document's count of undo commands after each step → the step's action name (empty when
    // unnamed). A step may hold several commands, so the count jumps between steps.
    std::map<int, QString> actionNames_;
    std::unique_ptr<ClockTimer> scrollHighlightTimer_;
    std::unique_ptr<ClockTimer> statusTimer_;
    QPointer<SpellChecker> spellChecker_;
    std::optional<qsizetype> typedWordCaret_;
    QMetaObject::Connection spellLoaded_;
    QMetaObject::Connection spellWordsChanged_;
    TimerClock& clock_;
    std::unique_ptr<Debouncer> settingsChanges_;
    QPointer<const AppSettings> settings_;
    quint64 textRevision_ = 0;
    // The revision the last whole-text replacement left.
    quint64 replacedRevision_ = 0;
    QPointer<LinkDialog> linkDialog_;
    std::unique_ptr<CompletionPopup> completion_;
    std::unique_ptr<InlineDisplay> inlineDisplay_;
    // Set while apply() changes the text: the caret it places afterwards is the one reported.
    bool applyingEdit_ = false;
    // Where undoing the next apply() puts the caret.
    std::optional<qsizetype> undoCaret_;
    std::unique_ptr<FindMarks> findMarks_;

    std::unique_ptr<TableAssist> tables_;

    std::unique_ptr<EditorMedia> media_;
};

}  // namespace agendo::ui
