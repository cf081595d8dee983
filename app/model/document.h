// One Markdown file of the repo open in a tab: its text (the QTextDocument its
// editor shows, owned here), the last saved text,
// the dirty state with its timers (dirty re-check, autosave, info refresh),
// saving with the disk-change check, reloading, following a move, resolving
// relative links and naming where its images go. Main thread only; the file is
// read and written directly, the core is asked only for front-matter facts.
#pragma once

#include "agendo_core_types.h"
#include "model/debouncer.h"
#include "model/disk_file.h"
#include "model/document_file_form.h"
#include "model/save_purpose.h"

#include <scrivlet/range.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace agendo::ui {

class AgendoRepo;
struct Alert;
struct DiskBytes;
class Workspace;

// The editor showing a document, while one does: the document's own changes
// go through it, so they become its undo steps and keep its caret.
class DocumentEditing {
public:
    virtual ~DocumentEditing() = default;
    // Replaces `range` with `replacement` as one undo step named `actionName`
    // or, when `joinsLastStep`, as part of the last one; told back through
    // Document::editorChangedText() as any edit is.
    virtual void applyEdit(scrivlet::Range range, const QString& replacement, const QString& actionName,
                           bool joinsLastStep) = 0;
    // Replaces the whole text, keeping the caret, with no undo history left.
    // Not an edit: Document::editorChangedText() is not called.
    virtual void replaceAll(const QString& text) = 0;
};

struct ChecklistProgress {
    int done = 0;
    int total = 0;
    bool operator==(const ChecklistProgress&) const = default;
};

// Where images pasted or dropped into a document are stored.
struct ImageDestination {
    std::shared_ptr<AgendoRepo> repo;
    QString mdPath;
    bool isSpec = false;
};

class Document : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds dirtyCheckDelay{400};
    static constexpr std::chrono::milliseconds autosaveDelay{1000};
    static constexpr std::chrono::milliseconds infoDelay{300};
    // Longer texts are not compared after each pause: they stay dirty until saved.
    static constexpr qsizetype dirtyCheckLimit = 2'000'000;
    // Longer texts have their checklist counted on a worker: 50 MB took the main thread half a
    // second at opening. Their progress() trails the text until progressChanged.
    static constexpr qsizetype progressOnWorkerLength = 200'000;

    // `path` is repo-relative; `loaded` is the file as the workspace read it.
    Document(Workspace& workspace, QString path, DiskText loaded);
    // Reads `path` of the workspace's repo; throws AgendoError (Io) when it can't.
    static std::unique_ptr<Document> open(Workspace& workspace, const QString& path);

    // The title rule: the front matter's title, else the body's first "# "
    // heading, else the file name ("README.md" takes its folder's name).
    static QString title(const QString& text, const QString& path);
    // The same, given the front matter read from `text`.
    static QString title(const FrontMatterInfo& info, const QString& text, const QString& path);

    const QUuid& id() const { return id_; }
    const QString& path() const { return path_; }
    const QString& title() const { return title_; }
    const FrontMatterInfo& info() const { return info_; }
    ChecklistProgress progress() const { return progress_; }
    // The text as the editor shows it: every line break a line feed and no
    // byte-order mark (the file's own are put back when it is written), built
    // from the QTextDocument when first asked after a change and shared until
    // the next. A text too large to edit is kept as read.
    QString text() const;
    // What the editor shows and edits. Every change to it is the user's edit
    // (dirty state, autosave) unless the document makes it itself. A text too
    // large for the editor is not in it: it holds a read-only notice instead.
    QTextDocument& textDocument() { return textDocument_; }
    bool tooLargeToEdit() const { return oversizedText_.has_value(); }
    // While an editor shows the document, its changes count once the editor
    // has taken them in (its scan, its revision), told by editorChangedText().
    void setEditing(DocumentEditing* editing);
    void editorChangedText();
    // `text` is the text last read from or written to the file (its mark and breaks as they stand there).
    bool holdsSavedText(QStringView text) const;
    // The file holds another text than the one last read or written here: another program changed it.
    bool changedOnDisk() const;
    bool isDirty() const { return isDirty_; }
    // While set, save and reload refuse and the workspace leaves the document alone.
    bool inReview() const { return inReview_; }
    void setInReview(bool inReview);
    // The document stands for a file not written yet: treated as in review.
    bool isPendingNewFile() const { return isPendingNewFile_; }
    void setPendingNewFile(bool pending) { isPendingNewFile_ = pending; }
    // The front-matter id, a blank and the title; the title alone without an id.
    QString displayName() const;
    // Absolute path of the file; `path` alone once the workspace is gone.
    QString filePath() const;

    // The whole text replaced as the user's edit, as typing it would.
    void setText(const QString& text);
    // A change the program makes to the text for the user (a field edit):
    // only the part between the common beginning and end is replaced,
    // made by the editor when one shows the document, as one undo step named
    // `actionName`. Nothing happens when the texts are equal.
    void applyEdit(const QString& newText, const QString& actionName);

    // True when saved, already clean, or replaced by the disk version at the
    // user's choice; false when refused or failed (the user was told). A save
    // that asks the user runs a nested event loop; until it ends, further
    // saves of this document are refused. Before a close, a question that
    // would refuse also offers "Don't Save": the edits here go, the file stays
    // as it is, and the answer is true. A file gone from under the edits is
    // written again only when the user asks (see tellFileGone()).
    bool save(SavePurpose purpose = SavePurpose::automatic);
    bool isSaving() const { return isSaving_; }
    // Runs during a save between the look at the disk and the replacement of
    // the file: a test lands an outside write there.
    void setBeforeReplace(std::function<void()> hook);
    // The given text becomes the text and the saved state.
    void reload(const DiskText& text);
    // Reloads when the file changed on disk and nothing here is unsaved.
    bool reloadIfChangedOnDisk();
    // The file vanished from under unsaved edits: the user is told so, once.
    // It stays gone, the edits unsaved, until the user saves (their Save
    // command once told, or Save when asked before a close) or it is back.
    void tellFileGone();
    bool fileGone() const { return fileGone_; }
    // Why the last save failed ("Couldn't save …"), shown with its tab; nothing since the file
    // was last written or read. A save the program started tells a failure once, in the tab and
    // the status bar, and asks nothing: only a save the user asked for, or a close, asks.
    const std::optional<QString>& saveFailure() const { return saveFailure_; }
    // The file now lives at `newPath` (moved or renamed elsewhere).
    void relocate(const QString& newPath);
    // The file vanished and its id was found at `newPath`: the same file
    // moved, or another item with the same id. Unless the text there equals
    // the saved text, a clean document takes that text, and a dirty one keeps
    // its edits but its next save asks before overwriting.
    void relocateToFoundFile(const QString& newPath);
    // A link written in this document → an absolute path inside the repo, or nothing.
    std::optional<QString> resolve(const QString& link) const;
    // Throws AgendoError (Invalid) when the document has no place for images.
    // A single-file item is offered the conversion into an item folder first.
    ImageDestination imageDestination();
    // After image files were stored for this document: the attachments change, and an item in
    // its own folder with front matter gets its attachment list brought in step, as an undo
    // step "Update Attachments" (a failure to do so changes nothing).
    void imagesChanged();

    // Where the editor puts the caret (a UTF-16 offset) when it next shows
    // this document, or at once when it shows it already; it clears it then.
    const std::optional<qsizetype>& pendingSelection() const { return pendingSelection_; }
    void setPendingSelection(std::optional<qsizetype> offset);
    // Asks the editor to replace its selection with `text` as one undo step,
    // leaving the caret after it.
    void insertAtCaret(const QString& text);

    // The document shows its attachments in place of its text; each document
    // keeps its own choice while open and starts on its text.
    bool showAttachments() const { return showAttachments_; }
    void setShowAttachments(bool show);

signals:
    void pathChanged();
    void titleChanged();
    void infoChanged();
    void progressChanged();
    void dirtyChanged(bool dirty);
    // The document replaced its whole text itself (a reload): not undoable.
    void textReplaced();
    void inReviewChanged();
    // After every change of the text, by the editor or by a reload.
    void textChanged();
    void saved();
    void pendingSelectionChanged();
    void insertAtCaretRequested(const QString& text);
    void showAttachmentsChanged(bool show);
    void fileGoneChanged();
    void saveFailureChanged();

private:
    // A save looks at the disk again at most this often when other writes keep landing.
    static constexpr int maxDiskLooks = 3;

    std::filesystem::path fileOnDisk() const;
    // The file as the document reads and writes it: reached within the repo.
    RepoFile repoFile() const;
    void setDirty(bool dirty);
    // Dirty, timers re-armed, textChanged().
    void markEdited();
    // Writes into the QTextDocument, through the editor when one shows it, as
    // the program's edit: the document dirty.
    void replaceRange(scrivlet::Range range, const QString& replacement, const QString& actionName, bool joinsLastStep);
    // The whole text replaced by the file's text `fileText`, its undo history gone; not an edit.
    void writeAll(const QString& fileText);
    // text() is the saved text, as the editor shows it.
    bool showsSavedText() const;
    // The saved text as the editor shows it, as UTF-8.
    const QByteArray& savedPlainUtf8() const { return form_.plain() ? savedUtf8_ : savedPlainUtf8_; }
    void refreshInfo();
    void updateProgress();
    void setProgress(ChecklistProgress progress);
    void checkDirty();
    // save() once it has begun: the steps that may ask the user.
    bool write();
    void applyUpdatedDate();
    // The user may be asked, and an answer given still counts.
    bool mayAsk() const;
    // Asks the user about this document within the save under way.
    qsizetype ask(Alert alert);
    // The file as a question names it.
    QString nameInQuestion() const;
    enum class SaveChoice { write, refuse, dropEdits };
    SaveChoice confirmLossySave();
    // Whether this save writes the file that vanished from under the edits.
    SaveChoice confirmRecreating();
    void setFileGone(bool gone);
    void setSaveFailure(std::optional<QString> failure);
    // The text as the file spells it, and its new form.
    FormedText spelledForFile(const QString& shown) const;
    bool holdsSavedText(const DiskBytes& disk) const;
    // `unanswered`: the user put the question away; nothing is written, the edits stay unsaved.
    enum class DiskCheck { write, loadedFromDisk, leaveDisk, unanswered };
    // Also notes the stamp of what it found (nothing: no file) as `checkedStamp_`.
    DiskCheck checkDisk();
    // Writes the text unless the file's stamp moved from `checkedStamp_`; throws
    // std::filesystem::filesystem_error on failure.
    RepoWrite replaceFile();
    void keepStampIfSaved(const std::optional<DiskText>& disk);
    // False, or true once the user chose to close without saving.
    bool showSaveError(const QString& reason);
    // A save's refusal, or the edits dropped (true) at the user's choice before a close.
    bool settle(SaveChoice choice);
    // Unsaved edits lost with no one to ask, written to the standard error once:
    // a quit goes through several saves of the same document.
    void reportLoss(const QString& message);

    QPointer<Workspace> workspace_;
    QUuid id_ = QUuid::createUuid();
    QString path_;
    QTextDocument textDocument_;
    // The whole text when too large for a QTextDocument, which would take seconds to build it.
    std::optional<QString> oversizedText_;
    DocumentEditing* editing_ = nullptr;
    // Set while the document writes into its QTextDocument itself, no editor showing it.
    bool writing_ = false;
    // The text last read or written, as UTF-8: for most text half the size of
    // a QString, and an open document holds it for as long as it is open.
    QByteArray savedUtf8_;
    // How the file spells what text() holds as plain lines; nothing to spell for a text kept as read.
    FileForm form_;
    // The saved text as the editor shows it, kept so that a dirty check converts nothing; empty
    // when the form is plain, for then it is `savedUtf8_` itself.
    QByteArray savedPlainUtf8_;
    // A file of mixed breaks as it was read (its form, and its text as the editor shows it), so
    // that undoing every edit writes it back as it was; nothing for any other file, whose saves
    // spell each line alike.
    FileForm readForm_;
    QByteArray readPlainUtf8_;
    bool isDirty_ = false;
    bool inReview_ = false;
    bool isPendingNewFile_ = false;
    bool isSaving_ = false;
    SavePurpose savePurpose_ = SavePurpose::automatic;
    bool lossReported_ = false;
    bool showAttachments_ = false;
    // The file's bytes were not valid UTF-8 and the user has not yet agreed to rewrite them.
    bool lossyDecode_ = false;
    // The user was told the file vanished; only a save they ask for writes it again.
    bool fileGone_ = false;
    std::optional<QString> saveFailure_;
    FrontMatterInfo info_;
    QString title_;
    ChecklistProgress progress_;
    // Bumped on every count, so that only the latest one counted on a worker lands.
    quint64 progressGeneration_ = 0;
    // The file's stamp when its text was `savedUtf8_`; nothing when unknown.
    // It only spares reading unchanged files: a save compares the text itself.
    std::optional<FileStamp> diskStamp_;
    // The stamp of the file the save's disk check compared, which its write must still find.
    std::optional<FileStamp> checkedStamp_;
    std::function<void()> beforeReplace_;
    std::optional<qsizetype> pendingSelection_;
    Debouncer dirtyCheck_;
    Debouncer autosave_;
    Debouncer infoRefresh_;
};

}  // namespace agendo::ui
