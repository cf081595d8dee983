// The workspace's tabs: opening, ordering, selecting, saving and closing
// documents, keeping them in step with files changed, moved or deleted on
// disk, and the window's state for the saved session.
#include "model/workspace.h"

#include "agendo_core_wrappers.h"
#include "bridge/main_thread.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/path_normalization.h"
#include "model/workspace_window.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace agendo::ui {

QList<Document*> Workspace::tabs() const
{
    QList<Document*> documents;
    documents.reserve(qsizetype(tabs_.size()));
    for (const auto& document : tabs_) documents.append(document.get());
    return documents;
}

qsizetype Workspace::tabIndex(const QUuid& id) const
{
    const auto found =
        std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& document) { return document->id() == id; });
    return found == tabs_.end() ? -1 : qsizetype(found - tabs_.begin());
}

QList<QString> Workspace::openPaths() const
{
    QList<QString> paths;
    for (const auto& document : tabs_) paths.append(document->path());
    return paths;
}

Document* Workspace::selected() const
{
    const qsizetype index = selectedID_ ? tabIndex(*selectedID_) : -1;
    return index < 0 ? nullptr : tabs_[index].get();
}

Document* Workspace::documentFor(const QString& path) const
{
    const auto found =
        std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& document) { return document->path() == path; });
    return found == tabs_.end() ? nullptr : found->get();
}

// Not a tab switch: a document about to ask must not set off another's save (and its
// question) first.
void Workspace::showTab(const QUuid& id)
{
    if (id == selectedID_) return;
    selectedID_ = id;
    emit sessionChanged();
    emit selectedDocumentChanged();
}

void Workspace::setSelectedID(const std::optional<QUuid>& id)
{
    if (id == selectedID_) return;
    const std::optional<QUuid> left = std::exchange(selectedID_, id);
    // Switching tabs is a save point; a failed save has told the user itself.
    if (const qsizetype index = left ? tabIndex(*left) : -1; index >= 0) tabs_[index]->save();
    emit sessionChanged();
    emit selectedDocumentChanged();
}

// A symbolic link to a file of the repo opens that file: one document per
// file, whichever path reached it, and its saves write the file and leave the
// link. A link that leads out of the repo reaches a file that isn't the
// repo's to change: it is refused, as the core refuses writing through one,
// once the file was found readable (what is no regular file says so first).
Document* Workspace::open(const QString& linkedPath, bool select)
{
    const std::optional<QString> real =
        PathNormalization::canonicalInside(QString::fromStdString(absolutePath(linkedPath).string()), rootPath_);
    const QString path = real ? QDir(rootPath_).relativeFilePath(*real) : linkedPath;
    if (Document* existing = real ? documentFor(path) : nullptr) {
        if (select) setSelectedID(existing->id());
        return existing;
    }
    // Read through the folders held from the root, not by the name just checked: a
    // folder on the way swapped for a link out meanwhile is refused, not read through.
    QString refusal;
    std::optional<DiskText> loaded;
    if (real) {
        loaded = readDiskText(repoFile(path), &refusal);
    } else if (openRegularFile(absolutePath(path), &refusal)) {
        // Opened only to choose the message: a file that isn't the repo's is never read.
        refusal = describeReadOutside(linkedPath);
    }
    if (!loaded) {
        emit beep();
        if (!refusal.isEmpty()) showError(refusal);
        return nullptr;
    }
    return add(std::make_unique<Document>(*this, path, std::move(*loaded)), select);
}

Document* Workspace::add(std::unique_ptr<Document> document, bool select)
{
    Document& added = *document;
    const qsizetype selectedIndex = selectedID_ ? tabIndex(*selectedID_) : -1;
    const qsizetype at = selectedIndex >= 0 ? selectedIndex + 1 : qsizetype(tabs_.size());
    tabs_.insert(tabs_.begin() + at, std::move(document));
    connect(&added, &Document::textChanged, this, [this, &added] { documentTextChanged(added); });
    connect(&added, &Document::saved, this, [this, &added] { documentSaved(added); });
    emit tabsChanged();
    if (select) setSelectedID(added.id());
    emit sessionChanged();
    return &added;
}

void Workspace::removeTab(Document& document)
{
    const qsizetype index = tabIndex(document.id());
    if (index < 0) return;
    const bool wasSelected = selectedID_ == document.id();
    const std::unique_ptr<Document> removed = std::move(tabs_[index]);
    tabs_.erase(tabs_.begin() + index);
    emit tabsChanged();
    if (wasSelected) {
        const qsizetype count = qsizetype(tabs_.size());
        setSelectedID(count == 0 ? std::nullopt : std::optional(tabs_[std::min(index, count - 1)]->id()));
    }
    emit sessionChanged();
}

void Workspace::selectNextTab(int step)
{
    if (tabs_.empty()) return;
    const qsizetype count = qsizetype(tabs_.size());
    const qsizetype current = std::max<qsizetype>(selectedID_ ? tabIndex(*selectedID_) : 0, 0);
    setSelectedID(tabs_[((current + step) % count + count) % count]->id());
}

bool Workspace::close(Document& document)
{
    if (!document.inReview() && document.isDirty() && !document.save(SavePurpose::close)) {
        setSelectedID(document.id());
        return false;
    }
    removeTab(document);
    return true;
}

// A save may ask the user in a nested event loop, where tabs can close:
// each document is taken by a guarded pointer.
bool Workspace::saveAll(SavePurpose purpose)
{
    QList<QPointer<Document>> documents;
    for (Document* document : tabs()) documents.append(document);
    bool allSaved = true;
    QPointer<Document> firstFailure;
    for (const QPointer<Document>& document : documents) {
        if (!document || !document->isDirty() || document->inReview()) continue;
        if (document->isSaving()) {
            allSaved = false;
        } else if (!document->save(purpose)) {
            allSaved = false;
            // A file left gone or a failure the tab shows is no failure to show: the session's save would
            // pull the user back to its tab.
            const bool shownByTab = document->fileGone() || document->saveFailure();
            if (!firstFailure && !(purpose == SavePurpose::automatic && shownByTab)) firstFailure = document;
        }
    }
    if (firstFailure) setSelectedID(firstFailure->id());
    return allSaved;
}

bool Workspace::hasUnsavedDocuments() const
{
    return std::any_of(tabs_.begin(), tabs_.end(),
                       [](const auto& document) { return document->isDirty() && !document->inReview(); });
}

qsizetype Workspace::askAbout(Document& document, const Alert& alert)
{
    const std::optional<QUuid> shown = selectedID_;
    const bool isTab = tabIndex(document.id()) >= 0;
    if (isTab) showTab(document.id());
    // A question the user didn't bring on leaves the keyboard with the window they type in.
    if (window_ && !alert.unbidden) window_->bringForwardForQuestion();
    const qsizetype answer = dialogs().runAlert(alert);
    // The tab the user had comes back, unless the answer moved on or it closed meanwhile.
    if (isTab && selectedID_ == document.id() && shown && tabIndex(*shown) >= 0) showTab(*shown);
    return answer;
}

QString Workspace::nameInQuestion(const QString& name) const
{
    const QString quoted = QStringLiteral("\u201C%1\u201D").arg(name);
    if (!window_ || !window_->amongOtherWindows()) return quoted;
    return QStringLiteral("%1 in \u201C%2\u201D").arg(quoted, QFileInfo(rootPath_).fileName());
}

bool Workspace::isSaving() const
{
    return std::any_of(tabs_.begin(), tabs_.end(), [](const auto& document) { return document->isSaving(); });
}

void Workspace::documentTextChanged(Document& document)
{
    if (&document == selected()) emit selectedTextChanged();
}

void Workspace::documentSaved(Document& document)
{
    const auto row = std::find_if(items_.cbegin(), items_.cend(),
                                  [&](const ItemSummary& item) { return item.mdPath == document.path(); });
    if (row == items_.cend()) return;
    QList<ItemSummary> items = items_;
    try {
        items[row - items_.cbegin()] = repo_->item(document.path());
    } catch (const AgendoError&) {
        return;
    }
    setItems(std::move(items));
}

void Workspace::reloadOpenDocument(const QString& path, bool askIfDirty)
{
    Document* document = documentFor(path);
    // A document whose save is asking the user waits for that answer.
    if (!document || document->inReview() || document->isSaving()) return;
    const std::optional<DiskText> disk = readDiskText(repoFile(path));
    if (!disk) return;
    if (document->isDirty()) {
        if (!askIfDirty) return;
        Alert alert;
        alert.message = QStringLiteral("The assistant changed %1, which has unsaved edits.")
                            .arg(nameInQuestion(document->displayName()));
        alert.informativeText = QStringLiteral(
            "Reload it and lose your edits, or keep your edits? If you keep them, the assistant's change stays on "
            "disk until you save.");
        alert.buttons = {QStringLiteral("Keep My Edits"), QStringLiteral("Reload")};
        alert.destructiveButton = 1;
        if (askAbout(*document, alert) != 1) return;
    }
    document->reload(*disk);
}

// The tabs whose files are still there, and vanished ones without an id, are
// handled at once. Finding where a vanished item went means listing every
// agendo folder (about 0.5 s for 10,000 items), so that index is built on a
// worker, from the folders as they stood before this change notice, and
// applied back here.
void Workspace::reconcileTabs()
{
    if (reconcileRunning_) {
        reconcileAgain_ = true;
        return;
    }
    QList<QUuid> vanished;
    for (Document* document : tabs()) {
        if (document->isPendingNewFile() || document->inReview()) continue;
        if (isGone(absolutePath(document->path()))) vanished.append(document->id());
        else document->reloadIfChangedOnDisk();
    }
    const bool needsIndex = std::any_of(vanished.begin(), vanished.end(),
                                        [&](const QUuid& id) { return tabs_[tabIndex(id)]->info().id.has_value(); });
    if (!needsIndex) {
        resolveVanishedTabs(vanished, {});
        emit tabsReconciled();
        return;
    }
    reconcileRunning_ = true;
    QStringList folders;
    for (const FolderNode& folder : agendoFolders()) folders.append(folder.relPath);
    QThreadPool::globalInstance()->start([repo = repo_, self = QPointer<Workspace>(this), folders, vanished] {
        QHash<QString, QStringList> pathsById = readItemIdIndex(*repo, folders);
        postToMainThread(self, [pathsById = std::move(pathsById), vanished](Workspace& workspace) {
            workspace.resolveVanishedTabs(vanished, pathsById);
            workspace.finishReconcile();
        });
    });
}

void Workspace::resolveVanishedTabs(const QList<QUuid>& vanished, const QHash<QString, QStringList>& pathsById)
{
    for (const QUuid& id : vanished) {
        const qsizetype index = tabIndex(id);
        if (index < 0) continue;
        Document& document = *tabs_[index];
        if (document.isPendingNewFile() || document.inReview() || !isGone(absolutePath(document.path()))) continue;
        // An id that several items carry doesn't tell where this file went:
        // following it could put the tab, and its next save, over another item.
        const QStringList found = document.info().id ? pathsById.value(*document.info().id) : QStringList();
        if (found.size() == 1 && !documentFor(found.front())) {
            document.relocateToFoundFile(found.front());
        } else if (document.isDirty()) {
            document.tellFileGone();
        } else {
            removeTab(document);
        }
    }
}

void Workspace::finishReconcile()
{
    reconcileRunning_ = false;
    emit tabsReconciled();
    if (reconcileAgain_) {
        reconcileAgain_ = false;
        reconcileTabs();
    }
}

WindowSession Workspace::sessionState(const std::optional<QString>& frame, SavePurpose purpose)
{
    saveAll(purpose);
    WindowSession session;
    session.root = rootPath_;
    const Document* current = selected();
    for (const auto& document : tabs_) {
        if (document->isPendingNewFile()) continue;
        if (document.get() == current) session.selectedIndex = int(session.tabs.size());
        session.tabs.append(document->path());
    }
    session.selectedFolder = selectedFolder_;
    session.frame = frame;
    return session;
}

}  // namespace agendo::ui
