#include "model/document.h"

#include "agendo_core_wrappers.h"
#include "bridge/main_thread.h"
#include "model/app_settings.h"
#include "model/blank_trim.h"
#include "model/dialogs.h"
#include "model/disk_bytes.h"
#include "model/document_file_form.h"
#include "model/document_text.h"
#include "model/editor_limits.h"
#include "model/front_matter_part.h"
#include "model/path_normalization.h"
#include "model/item_moves.h"
#include "model/text_difference.h"
#include "model/workspace.h"

#include "place_beneath.h"

#include <QByteArray>
#include <QScopedValueRollback>
#include <QStringDecoder>
#include <QTextCursor>
#include <QThreadPool>

#include <algorithm>

namespace agendo::ui {
namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("\u201C%1\u201D").arg(path);
}

// Before a close, the way out that leaves the file as it is; "Cancel" keeps the document open.
const QString closeWithoutSaving =
    QStringLiteral("Don't Save closes it and leaves the file as it is; the edits made here are lost.");

// Saves stop asking only once a termination signal came.
const QString lossOnceQuestionsStopped =
    QStringLiteral("; a termination signal came, and the quit asks nothing: the edits here were not saved.");

std::optional<QString> firstLevelOneHeading(QStringView body)
{
    for (QStringView line : body.tokenize(u'\n', Qt::SkipEmptyParts)) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(u"# ")) return trimmedOfBlanks(line.mid(2));
    }
    return std::nullopt;
}

// Percent escapes decoded, or nothing when they do not spell UTF-8.
std::optional<QString> percentDecoded(const QString& text)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

}  // namespace

Document::Document(Workspace& workspace, QString path, DiskText loaded)
    : workspace_(&workspace),
      path_(std::move(path)),
      savedUtf8_(loaded.text.toUtf8()),
      lossyDecode_(loaded.lossy),
      diskStamp_(loaded.stamp),
      dirtyCheck_(workspace.clock(), dirtyCheckDelay, [this] { checkDirty(); }),
      autosave_(workspace.clock(), autosaveDelay, [this] { save(); }),
      infoRefresh_(workspace.clock(), infoDelay, [this] { refreshInfo(); })
{
    holdSavedForm(textDocument_, workspace.clock());
    writeAll(loaded.text);
    info_ = parseDocumentFrontMatter(text());
    title_ = title(info_, text(), path_);
    connect(&textDocument_, &QTextDocument::contentsChanged, this, [this] {
        if (!writing_ && !editing_ && !oversizedText_) markEdited();
    });
    updateProgress();
}

QString Document::text() const
{
    return oversizedText_ ? *oversizedText_ : savedFormOf(textDocument_);
}

bool Document::holdsSavedText(QStringView text) const
{
    return QAnyStringView(text) == QAnyStringView(QUtf8StringView(savedUtf8_));
}

bool Document::holdsSavedText(const DiskBytes& disk) const
{
    // Equal bytes are the fast answer; a file that isn't valid UTF-8 is compared as it was read.
    return QByteArrayView(disk.bytes) == savedUtf8_ || holdsText(disk, QString::fromUtf8(savedUtf8_));
}

// The text itself is read: another program may keep the file's size and date.
bool Document::changedOnDisk() const
{
    const std::optional<DiskBytes> disk = readDiskBytes(repoFile());
    return disk && !holdsSavedText(*disk);
}

void Document::setEditing(DocumentEditing* editing)
{
    editing_ = editing;
}

void Document::editorChangedText()
{
    if (!oversizedText_) markEdited();
}

std::unique_ptr<Document> Document::open(Workspace& workspace, const QString& path)
{
    const std::filesystem::path file = workspace.absolutePath(path);
    QString refusal;
    std::optional<DiskText> loaded = readDiskText(file, &refusal);
    if (!loaded) {
        throw AgendoError(AgendoError::Kind::Io,
                          refusal.isEmpty() ? QStringLiteral("Couldn't read %1.").arg(quoted(path)) : refusal);
    }
    return std::make_unique<Document>(workspace, path, std::move(*loaded));
}

QString Document::title(const QString& text, const QString& path)
{
    return title(parseDocumentFrontMatter(text), text, path);
}

QString Document::title(const FrontMatterInfo& info, const QString& text, const QString& path)
{
    if (info.title && !info.title->isEmpty()) return *info.title;
    qsizetype bodyStart = std::min<qsizetype>(info.utf16Length, text.size());
    if (bodyStart == 0 && text.startsWith(QChar(0xFEFF))) bodyStart = 1;
    if (std::optional<QString> heading = firstLevelOneHeading(QStringView(text).mid(bodyStart))) return *heading;
    const QStringList components = path.split(u'/');
    const QString& name = components.last();
    if (name.compare(u"readme.md", Qt::CaseInsensitive) == 0) {
        return components.size() > 1 ? components[components.size() - 2] : QString();
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString Document::displayName() const
{
    return info_.id ? QStringLiteral("%1 %2").arg(*info_.id, title_) : title_;
}

QString Document::filePath() const
{
    return workspace_ ? QString::fromStdString(workspace_->absolutePath(path_).string()) : path_;
}

std::filesystem::path Document::fileOnDisk() const
{
    return workspace_ ? workspace_->absolutePath(path_) : std::filesystem::path(path_.toStdString());
}

RepoFile Document::repoFile() const
{
    return workspace_ ? workspace_->repoFile(path_) : RepoFile{".", path_.toStdString()};
}

void Document::setText(const QString& text)
{
    if (oversizedText_) {
        *oversizedText_ = text;
        return markEdited();
    }
    QTextCursor cursor(&textDocument_);
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

void Document::applyEdit(const QString& newText, const QString& actionName)
{
    if (newText == text()) return;
    const TextDifference difference = textDifference(text(), newText);
    replaceRange(difference.range, difference.replacement, actionName, false);
}

void Document::replaceRange(scrivlet::Range range, const QString& replacement, const QString& actionName,
                            bool joinsLastStep)
{
    // The editor tells of the edit as of any other (editorChangedText).
    const bool editorTells = editing_ && !oversizedText_;
    if (oversizedText_) {
        oversizedText_->replace(range.location, range.length, replacement);
    } else if (editing_) {
        editing_->applyEdit(range, replacement, actionName, joinsLastStep);
    } else {
        const QScopedValueRollback<bool> writing(writing_, true);
        QTextCursor cursor(&textDocument_);
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    if (!editorTells) markEdited();
}

void Document::writeAll(const QString& fileText)
{
    const std::optional<QString> notice = tooLargeToEditNotice(fileText);
    FormedText plain;
    // Too large for the editor, the text is kept as read: only the core edits it, and it keeps the file's breaks.
    if (notice) {
        oversizedText_ = fileText;
    } else {
        oversizedText_.reset();
        plain = plainText(fileText);
    }
    form_ = std::move(plain.form);
    savedPlainUtf8_ = form_.plain() ? QByteArray() : plain.text.toUtf8();
    const bool mixed = !form_.breaks.empty();
    readForm_ = mixed ? form_ : FileForm();
    readPlainUtf8_ = mixed ? savedPlainUtf8_ : QByteArray();
    const QString& shown = notice ? *notice : plain.text;
    if (editing_) {
        editing_->replaceAll(shown);
    } else {
        const QScopedValueRollback<bool> writing(writing_, true);
        textDocument_.setPlainText(shown);
    }
    // The editor's block breaks are all line feeds now, and it keeps every other character as given.
    if (!notice) knowSavedForm(textDocument_, plain.text);
}

void Document::markEdited()
{
    setDirty(true);
    dirtyCheck_.schedule();
    autosave_.schedule();
    infoRefresh_.schedule();
    emit textChanged();
}

void Document::setDirty(bool dirty)
{
    if (isDirty_ == dirty) return;
    isDirty_ = dirty;
    emit dirtyChanged(dirty);
}

void Document::checkDirty()
{
    if (!oversizedText_ && textDocument_.characterCount() <= dirtyCheckLimit && showsSavedText()) setDirty(false);
}

bool Document::showsSavedText() const
{
    return QAnyStringView(text()) == QAnyStringView(QUtf8StringView(savedPlainUtf8()));
}

void Document::refreshInfo()
{
    const QString current = text();
    FrontMatterInfo info = parseDocumentFrontMatter(current);
    QString newTitle = title(info, current, path_);
    if (info != info_) {
        info_ = std::move(info);
        emit infoChanged();
    }
    if (newTitle != title_) {
        title_ = std::move(newTitle);
        emit titleChanged();
    }
    updateProgress();
}

void Document::updateProgress()
{
    const quint64 generation = ++progressGeneration_;
    const auto progressOf = [](const QString& text) {
        const QList<std::uint32_t> counts = checklistProgress(text);
        return ChecklistProgress{int(counts.value(0)), int(counts.value(1))};
    };
    const QString current = text();
    if (current.size() <= progressOnWorkerLength) return setProgress(progressOf(current));
    QThreadPool::globalInstance()->start([self = QPointer<Document>(this), text = current, generation, progressOf] {
        postToMainThread(self, [generation, progress = progressOf(text)](Document& document) {
            if (generation == document.progressGeneration_) document.setProgress(progress);
        });
    });
}

void Document::setProgress(ChecklistProgress progress)
{
    if (progress == progress_) return;
    progress_ = progress;
    emit progressChanged();
}

void Document::setInReview(bool inReview)
{
    if (inReview == inReview_) return;
    inReview_ = inReview;
    emit inReviewChanged();
}

bool Document::save(SavePurpose purpose)
{
    autosave_.cancel();
    if (isSaving_ || inReview_ || isPendingNewFile_) return false;
    if (showsSavedText()) {
        setDirty(false);
        return true;
    }
    const QScopedValueRollback<bool> saving(isSaving_, true);
    const QScopedValueRollback<SavePurpose> purposeRollback(savePurpose_, purpose);
    return write();
}

bool Document::write()
{
    if (lossyDecode_) {
        if (const SaveChoice choice = confirmLossySave(); choice != SaveChoice::write) return settle(choice);
    }
    // Deleted or moved away since it was read: the user decides whether it comes back.
    if (workspace_ && isGone(fileOnDisk())) {
        if (const SaveChoice choice = confirmRecreating(); choice != SaveChoice::write) return settle(choice);
    }
    // After an undo or redo the text is written as shown: a date added now
    // would be a new undo step, and the steps to redo would be lost.
    if (!textDocument_.isRedoAvailable()) applyUpdatedDate();
    // The date is written below; its change must not start another save,
    // which could only ask again.
    autosave_.cancel();
    // Each time another write lands between the look at the disk and the
    // replacement, the disk is looked at again, as if it had come before.
    for (int look = 1;; ++look) {
        switch (checkDisk()) {
        case DiskCheck::loadedFromDisk: return true;
        case DiskCheck::unanswered: return false;
        case DiskCheck::leaveDisk:
            reportLoss(QStringLiteral("%1 changed on disk").arg(nameInQuestion()) + lossOnceQuestionsStopped);
            return false;
        case DiskCheck::write: break;
        }
        RepoWrite result;
        try {
            result = replaceFile();
        } catch (const std::filesystem::filesystem_error& error) {
            // A path that leads out now (or to nothing) is refused as the core refuses it.
            return showSaveError(
                error.code().category() == scrivlet::files::confinementCategory()
                    ? QString::fromStdString(scrivlet::files::describeRefusal(error.code(), path_.toStdString(), "written"))
                    : QString::fromStdString(error.code().message()));
        }
        if (result == RepoWrite::written) break;
        if (look == maxDiskLooks) {
            return showSaveError(QStringLiteral("it kept changing on disk while it was being saved."));
        }
    }
    lossyDecode_ = false;
    setFileGone(false);
    setSaveFailure(std::nullopt);
    diskStamp_ = readFileStamp(repoFile());
    dirtyCheck_.cancel();
    setDirty(false);
    refreshInfo();
    emit saved();
    return true;
}

// Mixed breaks keep those of the lines nobody touched: the saved lines tell
// which. With every edit undone the file is written as it was read, which
// the saved lines cannot tell once a save has dropped or changed a line.
FormedText Document::spelledForFile(const QString& shown) const
{
    if (!readForm_.breaks.empty() && QAnyStringView(shown) == QAnyStringView(QUtf8StringView(readPlainUtf8_))) {
        return fileText(shown, shown, readForm_);
    }
    const QString saved = form_.breaks.empty() ? QString() : QString::fromUtf8(savedPlainUtf8_);
    return fileText(shown, saved, form_);
}

RepoWrite Document::replaceFile()
{
    const QString shown = text();
    FormedText spelled = spelledForFile(shown);
    const QByteArray written = spelled.text.toUtf8();
    const RepoWrite result = writeRepoFile(
        repoFile(), std::string_view(written.constData(), std::size_t(written.size())), checkedStamp_, beforeReplace_);
    if (result == RepoWrite::written) {
        savedUtf8_ = written;
        form_ = std::move(spelled.form);
        savedPlainUtf8_ = form_.plain() ? QByteArray() : shown.toUtf8();
    }
    return result;
}

void Document::setBeforeReplace(std::function<void()> hook)
{
    beforeReplace_ = std::move(hook);
}

bool Document::mayAsk() const
{
    return workspace_ && workspace_->savesMayAsk();
}

qsizetype Document::ask(Alert alert)
{
    alert.unbidden = savePurpose_ == SavePurpose::automatic;
    return workspace_->askAbout(*this, alert);
}

QString Document::nameInQuestion() const
{
    return workspace_ ? workspace_->nameInQuestion(path_) : quoted(path_);
}

Document::SaveChoice Document::confirmLossySave()
{
    Alert alert;
    alert.message = QStringLiteral("%1 isn't valid UTF-8").arg(nameInQuestion());
    if (!mayAsk()) {
        reportLoss(alert.message + lossOnceQuestionsStopped);
        return SaveChoice::refuse;
    }
    alert.informativeText = QStringLiteral(
        "Some of its bytes could not be read as text and show as replacement characters. "
        "Saving writes the text as shown here, and those bytes are lost.");
    alert.buttons = {QStringLiteral("Don't Save"), QStringLiteral("Save Anyway")};
    alert.destructiveButton = 1;
    if (savePurpose_ == SavePurpose::close) {
        alert.informativeText += u' ' + closeWithoutSaving;
        alert.buttons = {QStringLiteral("Cancel"), QStringLiteral("Don't Save"), QStringLiteral("Save Anyway")};
        alert.destructiveButton = 2;
    }
    const QString chosen = alert.buttons.value(ask(alert));
    if (!mayAsk()) return SaveChoice::refuse;
    if (chosen == u"Save Anyway") {
        lossyDecode_ = false;
        return SaveChoice::write;
    }
    return chosen == u"Don't Save" && savePurpose_ == SavePurpose::close ? SaveChoice::dropEdits : SaveChoice::refuse;
}

bool Document::settle(SaveChoice choice)
{
    if (choice != SaveChoice::dropEdits) return false;
    // The text last read or written comes back: the close goes on with nothing left to save.
    reload({QString::fromUtf8(savedUtf8_), lossyDecode_, diskStamp_});
    return true;
}

void Document::reportLoss(const QString& message)
{
    if (std::exchange(lossReported_, true)) return;
    qWarning("%s", qUtf8Printable(message));
}

// Only an item is dated: an `id:` line in AGENTS.md or in an attachment makes none of them one.
void Document::applyUpdatedDate()
{
    if (!workspace_ || !workspace_->settings().autoUpdateDate() || !info_.id) return;
    if (!workspace_->repo()->isItemFile(path_)) return;
    const std::optional<FrontMatterEdit> edit = documentUpdatedDateEdit(text());
    if (!edit) return;
    // Only the dated line is compared, not the whole text: undo and the caret see what differs in it.
    TextDifference difference = textDifference(text().mid(edit->utf16Start, edit->utf16Length), edit->replacement);
    if (difference.range.length == 0 && difference.replacement.isEmpty()) return;
    difference.range.location += edit->utf16Start;
    replaceRange(difference.range, difference.replacement, QStringLiteral("Update Date"), true);
}

// The file's text itself is compared with the text last read or written
// here: a date and size can be current while the text here is not (taken
// when the file moved, or in the moment between reading and writing), and
// reading a file costs no more than the write that follows. Only a different
// text asks the user; without the user, the disk's text stays.
Document::DiskCheck Document::checkDisk()
{
    const std::optional<DiskBytes> disk = readDiskBytes(repoFile());
    // What the write must still find when it replaces the file.
    checkedStamp_ = disk ? std::optional(disk->stamp) : readFileStamp(repoFile());
    if (!workspace_) return DiskCheck::write;
    if (!disk || holdsSavedText(*disk)) return DiskCheck::write;
    if (!mayAsk()) return DiskCheck::leaveDisk;

    Alert alert;
    alert.message = QStringLiteral("%1 changed on disk").arg(nameInQuestion());
    alert.informativeText = QStringLiteral(
        "Another app (or git) changed this file while it was open here. Keep your version, or load the version on disk?");
    alert.buttons = {QStringLiteral("Keep Mine"), QStringLiteral("Load from Disk")};
    const qsizetype answer = ask(alert);
    if (!mayAsk()) return DiskCheck::leaveDisk;
    if (answer == dismissedAlert) return DiskCheck::unanswered;
    if (answer != 1) return DiskCheck::write;
    // The file may have changed again while the question was open.
    const std::optional<DiskText> current = readDiskText(repoFile());
    if (!current) return DiskCheck::leaveDisk;
    reload(*current);
    return DiskCheck::loadedFromDisk;
}

// The program's saves never bring the file back: not the autosave, a tab
// switch or the session's save, which would put it back seconds after it was
// deleted, or leave it behind, untracked, after a checkout of a branch without it.
Document::SaveChoice Document::confirmRecreating()
{
    if (savePurpose_ != SavePurpose::close) {
        const bool told = fileGone_;
        tellFileGone();
        return told && savePurpose_ == SavePurpose::asked ? SaveChoice::write : SaveChoice::refuse;
    }
    Alert alert;
    alert.message = QStringLiteral("%1 was moved or deleted outside Agendo Scoutry").arg(nameInQuestion());
    if (!mayAsk()) {
        reportLoss(alert.message + lossOnceQuestionsStopped);
        return SaveChoice::refuse;
    }
    alert.informativeText = QStringLiteral("Save writes your version there again. ") + closeWithoutSaving;
    alert.buttons = {QStringLiteral("Cancel"), QStringLiteral("Don't Save"), QStringLiteral("Save")};
    alert.destructiveButton = 1;
    const qsizetype answer = ask(alert);
    if (!mayAsk()) return SaveChoice::refuse;
    setFileGone(true);
    return answer == 2 ? SaveChoice::write : answer == 1 ? SaveChoice::dropEdits : SaveChoice::refuse;
}

void Document::setSaveFailure(std::optional<QString> failure)
{
    if (failure == saveFailure_) return;
    saveFailure_ = std::move(failure);
    emit saveFailureChanged();
}

void Document::setFileGone(bool gone)
{
    if (gone == fileGone_) return;
    fileGone_ = gone;
    emit fileGoneChanged();
}

void Document::tellFileGone()
{
    if (fileGone_ || !workspace_) return;
    setFileGone(true);
    workspace_->report(AgendoError(AgendoError::Kind::NotFound,
                                   QStringLiteral("\u201C%1\u201D was moved or deleted outside Agendo Scoutry. Save to "
                                                  "keep your version there.")
                                       .arg(path_)));
}

bool Document::showSaveError(const QString& reason)
{
    Alert alert;
    alert.message = QStringLiteral("Couldn't save %1: %2").arg(nameInQuestion(), reason);
    if (!mayAsk()) {
        reportLoss(alert.message);
        return false;
    }
    // The program saves again and again while the user types: a question at each would take their keys.
    if (savePurpose_ == SavePurpose::automatic) {
        if (saveFailure_ != alert.message && workspace_) workspace_->report(AgendoError(AgendoError::Kind::Io, alert.message));
        setSaveFailure(alert.message);
        return false;
    }
    setSaveFailure(alert.message);
    alert.buttons = {QStringLiteral("OK")};
    if (savePurpose_ == SavePurpose::close) {
        alert.informativeText = closeWithoutSaving;
        alert.buttons = {QStringLiteral("Cancel"), QStringLiteral("Don't Save")};
    }
    const qsizetype answer = ask(alert);
    const bool drop = savePurpose_ == SavePurpose::close && mayAsk() && answer == 1;
    return settle(drop ? SaveChoice::dropEdits : SaveChoice::refuse);
}

void Document::reload(const DiskText& text)
{
    savedUtf8_ = text.text.toUtf8();
    lossyDecode_ = text.lossy;
    setFileGone(false);
    setSaveFailure(std::nullopt);
    // The editor starts a new history.
    writeAll(text.text);
    setDirty(false);
    diskStamp_ = text.stamp;
    refreshInfo();
    emit textReplaced();
    emit textChanged();
}

bool Document::reloadIfChangedOnDisk()
{
    if (inReview_ || isPendingNewFile_) return false;
    const std::optional<FileStamp> stamp = readFileStamp(repoFile());
    if (!stamp) return false;
    // Back again (a checkout of the branch that has it): the next save treats it as any file.
    setFileGone(false);
    if (stamp == diskStamp_) return false;
    const std::optional<DiskText> disk = readDiskText(repoFile());
    if (!disk) return false;
    if (holdsSavedText(disk->text)) {
        diskStamp_ = disk->stamp;
        return false;
    }
    if (isDirty_) return false;
    reload(*disk);
    return true;
}

void Document::relocate(const QString& newPath)
{
    path_ = newPath;
    setFileGone(false);
    keepStampIfSaved(readDiskText(repoFile()));
    emit pathChanged();
}

void Document::relocateToFoundFile(const QString& newPath)
{
    path_ = newPath;
    setFileGone(false);
    const std::optional<DiskText> found = readDiskText(repoFile());
    if (found && !holdsSavedText(found->text) && !isDirty_) reload(*found);
    else keepStampIfSaved(found);
    emit pathChanged();
}

// The stamp stands for the saved text only. When the file holds another text,
// none is kept, so the next look at the disk examines the file: a clean
// document then takes its text and a dirty one's save asks.
void Document::keepStampIfSaved(const std::optional<DiskText>& disk)
{
    diskStamp_ = disk && holdsSavedText(disk->text) ? disk->stamp : std::nullopt;
}

std::optional<QString> Document::resolve(const QString& link) const
{
    QString target = trimmedOfBlanks(link);
    if (target.startsWith(u'<') && target.endsWith(u'>') && target.size() >= 2) target = target.mid(1, target.size() - 2);
    target = percentDecoded(target).value_or(target);
    if (target.isEmpty() || target.contains(u"://") || !workspace_) return std::nullopt;

    const QString fileFolder = QString::fromStdString(fileOnDisk().parent_path().string());
    const QString candidate =
        PathNormalization::standardizedPath(target.startsWith(u'/') ? target : fileFolder + u'/' + target);
    if (PathNormalization::canonicalInside(candidate, workspace_->rootPath())) return candidate;
    return std::nullopt;
}

ImageDestination Document::imageDestination()
{
    if (!workspace_) throw AgendoError(AgendoError::Kind::Invalid, QStringLiteral("No repo is open."));
    const bool isSpec = workspace_->isSpec(path_);
    if (isSpec || workspace_->isFolderItem(path_) ||
        offerConversion(*workspace_, *this, QStringLiteral("Images are stored in the item's own images folder."))) {
        // After a conversion the path is the item folder's README.md.
        return ImageDestination{workspace_->repo(), path_, isSpec};
    }
    throw AgendoError(AgendoError::Kind::Invalid,
                      QStringLiteral("Images need an item folder. Use Item \u203A Convert to Item Folder first."));
}

void Document::setPendingSelection(std::optional<qsizetype> offset)
{
    pendingSelection_ = offset;
    emit pendingSelectionChanged();
}

void Document::setShowAttachments(bool show)
{
    if (show == showAttachments_) return;
    showAttachments_ = show;
    emit showAttachmentsChanged(show);
}

void Document::insertAtCaret(const QString& text)
{
    emit insertAtCaretRequested(text);
}

}  // namespace agendo::ui
