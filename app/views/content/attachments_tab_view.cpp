/*
 * Shows one document's attachments in a table and turns clicks, drops, pastes and menu entries
 * into calls on the workspace's repo. Rows reach the table through reload(), which has the repo
 * reconcile the document's list and hands the result to the model. Describe, rename and remove ask
 * first, then keep one order: saveAll, the repo call inside reportedCall, then attachmentsChanged,
 * whose version bump leads back to reload(). Since the view can be deleted while a question is
 * open, those methods and add() go on with local copies of the workspace reference and the
 * document pointer, not with members.
 */
#include "views/content/attachments_tab_view.h"

#include "agendo_core_wrappers.h"
#include "icons/symbol_icons.h"
#include "kit/desktop_hooks.h"
#include "kit/view_texts.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/item_attachments.h"
#include "model/reported_call.h"
#include "model/workspace.h"
#include "views/content/attachments_table_model.h"
#include "views/content/drop_outline.h"
#include "views/content/load_urls.h"
#include "views/item/quick_look.h"
#include "views/item/status_chip.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

// Takes what follows the last slash: "attachments/a b.pdf" gives "a b.pdf", and a name without a
// slash comes back whole.
QString fileName(const QString& path)
{
    return path.section(u'/', -1);
}

QString quoted(const QString& text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

// After a change on disk: the open document takes the new text, the views reload. The
// questions before it run a nested event loop, where the window may come to show another
// document and the view that asked go: what the answer asked for is done without it.
void attachmentsChanged(Workspace& workspace, const Document* document)
{
    // Callers pass a QPointer, so a document deleted in the meantime arrives here as null. The
    // change on disk stands; only the refresh is skipped.
    if (!document) return;
    workspace.reloadOpenDocument(document->path(), false);
    // The header's chips follow too; the bump reloads the table.
    workspace.bumpAttachmentsVersion();
}

}  // namespace

AttachmentsTabView::AttachmentsTabView(Workspace& workspace, Document& document, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      document_(&document),
      model_(new AttachmentsTableModel(this)),
      table_(new QTableView(this)),
      location_(new QLabel(this)),
      empty_(new QLabel(this))
{
    setObjectName(QStringLiteral("attachmentsTab"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto* addButton = new QToolButton(this);
    addButton->setObjectName(QStringLiteral("addAttachment"));
    addButton->setText(QStringLiteral("Add\u2026"));
    addButton->setAccessibleName(QStringLiteral("Add\u2026"));
    addButton->setIcon(symbolIcon(QStringLiteral("plus")));
    addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(addButton, &QToolButton::clicked, this, &AttachmentsTabView::add);
    bar->addWidget(addButton);
    bar->addStretch(1);
    location_->setObjectName(QStringLiteral("attachmentsLocation"));
    location_->setForegroundRole(QPalette::PlaceholderText);
    location_->setFont(captionFont(font()));
    bar->addWidget(location_);
    column->addLayout(bar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    table_->setObjectName(QStringLiteral("attachmentsTable"));
    table_->setAccessibleName(QStringLiteral("Attachments"));
    // The model has to be set before the header is configured below: the header has no sections
    // until then, and setSectionResizeMode needs an existing one. The model reports its columns
    // even with no rows, so an empty list is enough.
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->verticalHeader()->hide();
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = table_->horizontalHeader();
    // Name and Description share the width the other three columns leave. With 840 pixels for the
    // columns, 80 + 70 + 90 = 240 are taken and the two get 300 each.
    header->setSectionResizeMode(AttachmentsTableModel::name, QHeaderView::Stretch);
    header->setSectionResizeMode(AttachmentsTableModel::description, QHeaderView::Stretch);
    header->resizeSection(AttachmentsTableModel::kind, 80);
    header->resizeSection(AttachmentsTableModel::size, 70);
    header->resizeSection(AttachmentsTableModel::added, 90);
    header->setMinimumSectionSize(50);
    connect(table_, &QTableView::customContextMenuRequested, this, &AttachmentsTabView::showContextMenu);
    // The clicked index is not used: a double click opens the selected rows, just as Return does.
    connect(table_, &QTableView::doubleClicked, this, [this] { openRows(selectedFiles()); });
    auto* open = new QAction(table_);
    // Key_Return is the main key, Key_Enter the one on the number pad; both are needed to cover
    // the two.
    open->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Limited to the table's own focus, so that Return keeps its meaning in other widgets of the
    // window. The paste action below does the same for Ctrl+V.
    open->setShortcutContext(Qt::WidgetShortcut);
    connect(open, &QAction::triggered, this, [this] { openRows(selectedFiles()); });
    table_->addAction(open);
    auto* paste = new QAction(table_);
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetShortcut);
    connect(paste, &QAction::triggered, this, [this] {
        // The clipboard can hand out a null pointer, hence the check before it is dereferenced.
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) attachData(*data);
    });
    table_->addAction(paste);
    column->addWidget(table_, 1);

    empty_->setObjectName(QStringLiteral("noAttachmentsYet"));
    empty_->setText(QStringLiteral("No attachments yet. Drop files here, paste files copied in the file manager "
                                   "(Ctrl+V), or click Add\u2026."));
    empty_->setForegroundRole(QPalette::PlaceholderText);
    empty_->setWordWrap(true);
    empty_->setMargin(16);
    column->addWidget(empty_);

    // Not part of the column layout: it lies over the other widgets, and setDropTargeted shows and
    // raises it.
    outline_ = new DropOutline(this);
    // Both the rows and the location text are derived from the path, so a moved document needs a
    // full reload. The version signal covers changes made here and elsewhere in the workspace.
    connect(&document, &Document::pathChanged, this, &AttachmentsTabView::reload);
    connect(&workspace, &Workspace::attachmentsVersionChanged, this, &AttachmentsTabView::reload);
    reload();
}

// A reference to the model's own list: the next reload replaces what it holds, so copy whatever
// must outlast one.
const QList<AttachmentInfo>& AttachmentsTabView::list() const
{
    return model_->attachments();
}

QString AttachmentsTabView::location() const
{
    if (!document_) return {};
    return workspace_.isSpec(document_->path())
               ? QStringLiteral("Stored in spec-assets/ next to ") + document_->path()
               : QStringLiteral("Stored in the item's images/ and attachments/ folders");
}

void AttachmentsTabView::reload()
{
    if (!document_) return;
    // Declared outside the try, so that a failed reconcile still goes on to setAttachments and
    // clears the old rows instead of leaving stale ones.
    QList<AttachmentInfo> rows;
    try {
        for (AttachmentInfo& attachment : workspace_.repo()->reconcileAttachments(document_->path())) {
            rows.append(std::move(attachment));
        }
    } catch (const std::exception&) {
        // An empty table: what can't be read has nothing to show.
    }
    model_->setAttachments(std::move(rows));
    location_->setText(location());
    // Asks the model, because rows has been moved from by now. After a failed read the hint shows
    // too, as the table is empty.
    empty_->setVisible(model_->attachments().isEmpty());
}

// The route for files that are already known: drops, pastes and a preset pick. It reloads by
// itself, whereas add() leaves that to the version signal because its dialog may outlive the view.
void AttachmentsTabView::attach(const QStringList& files)
{
    if (!document_ || files.isEmpty()) return;
    addAttachments(workspace_, files, *document_, false, true);
    reload();
}

void AttachmentsTabView::add()
{
    if (!document_) return;
    // Paths given in this variable, one per line, take the place of the dialog. Blank parts are
    // dropped, so "/a.png\n/b.pdf\n" gives two files and not three.
    const QString picked = qEnvironmentVariable("AGENDO_SCOUTRY_UITEST_PICK");
    if (!picked.isEmpty()) {
        attach(picked.split(u'\n', Qt::SkipEmptyParts));
        return;
    }
    OpenFilesPrompt prompt;
    prompt.message = QStringLiteral("Images go in images/, everything else in attachments/.");
    prompt.acceptLabel = QStringLiteral("Add");
    // The dialog runs a nested event loop in which this view may be deleted. From there on only
    // these locals may be used, no member.
    Workspace& workspace = workspace_;
    const QPointer<Document> document = document_;
    const QStringList files = workspace.dialogs().runOpenFiles(prompt);
    // The bump of the attachments reloads this view, if it is still there.
    if (document) addAttachments(workspace, files, *document, false, true);
}

// Drops and pastes both come through here, so they are treated alike: URLs become local paths,
// which go to attach().
void AttachmentsTabView::attachData(const QMimeData& data)
{
    loadURLs(data, this, [this](const QList<QUrl>& urls) { attach(localPaths(urls)); });
}

// A document that is gone and a path the repo can't give both end as nullopt; callers then leave
// the file out without a message.
std::optional<QString> AttachmentsTabView::url(const QString& file) const
{
    if (!document_) return std::nullopt;
    try {
        return workspace_.repo()->attachmentPath(document_->path(), file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void AttachmentsTabView::openRows(const QStringList& files)
{
    // Each file is looked up on its own, so one without a path does not keep the rest from
    // opening.
    for (const QString& file : files) {
        if (const std::optional<QString> path = url(file)) desktopHooks().openWithDefaultApplication(*path);
    }
}

QList<MenuEntry> AttachmentsTabView::menu(const QString& file)
{
    // Entries can be triggered after the view has been deleted, so each one checks this pointer
    // before it acts.
    QPointer<AttachmentsTabView> self(this);
    // Wraps a method that takes the file. The name is captured by value, since a reload may
    // replace the model's rows while the menu is open.
    auto onSelf = [self, file](void (AttachmentsTabView::*action)(const QString&)) {
        return [self, file, action] {
            if (self) (self->*action)(file);
        };
    };
    // Wraps an action on the file's full path. The path is looked up when the entry is chosen, not
    // when the menu is built, and without one nothing happens.
    auto withPath = [self, file](std::function<void(const QString&)> use) {
        return [self, file, use] {
            if (!self) return;
            if (const std::optional<QString> path = self->url(file)) use(*path);
        };
    };
    return {
        {MenuEntry::Kind::action, QStringLiteral("Open"), true, {},
         withPath([](const QString& path) { desktopHooks().openWithDefaultApplication(path); }), {}},
        {MenuEntry::Kind::action, QStringLiteral("Quick Look"), true, {},
         withPath([](const QString& path) { QuickLookWindow::shared().show(path); }), {}},
        {MenuEntry::Kind::action, revealInFileManagerTitle, true, {},
         withPath([](const QString& path) { desktopHooks().reveal({path}); }), {}},
        MenuEntry::divider(),
        {MenuEntry::Kind::action, QStringLiteral("Insert Link"), true, {}, onSelf(&AttachmentsTabView::insertLink), {}},
        {MenuEntry::Kind::action, QStringLiteral("Edit Description\u2026"), true, {},
         onSelf(&AttachmentsTabView::describe), {}},
        {MenuEntry::Kind::action, QStringLiteral("Rename\u2026"), true, {}, onSelf(&AttachmentsTabView::rename), {}},
        MenuEntry::divider(),
        {MenuEntry::Kind::action, QStringLiteral("Remove\u2026"), true, {}, onSelf(&AttachmentsTabView::remove), {}},
    };
}

void AttachmentsTabView::insertLink(const QString& file)
{
    if (!document_) return;
    // An empty result means the call failed; the tab then stays open and the text is left alone.
    const std::optional<QString> found =
        reportedCall(workspace_, [&] { return workspace_.repo()->attachmentLink(document_->path(), file); });
    if (!found) return;
    const QString link = markdownLinkTarget(*found);
    // An image gets an empty alt text, any other file its name as the link text:
    // "attachments/notes.pdf" starts with "[notes.pdf](". The two-argument arg() fills both places
    // in one pass, so a "%2" in a file name or a "%20" in the link is not mistaken for a place to
    // fill.
    const QString markdown = attachmentKind(file) == AttachmentKind::image
                                 ? QStringLiteral("![](%1)").arg(link)
                                 : QStringLiteral("[%1](%2)").arg(fileName(file), link);
    // document_ goes with the view, so the pointer is copied and the markdown finished before the
    // tab closes. No member may be read after that.
    QPointer<Document> document = document_;
    // Closing the tab deletes this view.
    document->setShowAttachments(false);
    if (document) document->insertAtCaret(markdown);
}

// The reference must stay valid while the question is open. The menu entries meet this by passing
// their own copy of the name, not a row of the model.
void AttachmentsTabView::describe(const QString& file)
{
    if (!document_) return;
    // Stays empty if no loaded row has this file; the prompt then starts blank.
    QString current;
    for (const AttachmentInfo& attachment : list()) {
        if (attachment.file == file) current = attachment.description;
    }
    TextPrompt prompt;
    prompt.title = QStringLiteral("Describe %1").arg(quoted(fileName(file)));
    prompt.message =
        QStringLiteral("The assistant and coding agents read this description to decide whether the file is relevant.");
    prompt.initialText = current;
    Workspace& workspace = workspace_;
    const QPointer<Document> document = document_;
    const std::optional<QString> answer = promptText(workspace.dialogs(), prompt, true);
    if (!answer || !document) return;
    // The repo works on the file on disk and the open document takes its text from there
    // afterwards, so unsaved typing has to be written first or it would be lost.
    workspace.saveAll();
    // Read after the question, because the document's path may have changed while it was open.
    const QString path = document->path();
    reportedCall(workspace, [&] { workspace.repo()->setAttachmentDescription(path, file, *answer); });
    attachmentsChanged(workspace, document);
}

void AttachmentsTabView::rename(const QString& file)
{
    if (!document_) return;
    const QString name = fileName(file);
    TextPrompt prompt;
    prompt.title = QStringLiteral("Rename %1").arg(quoted(name));
    prompt.message = QStringLiteral("Links to it in %1 are updated.").arg(fileName(document_->path()));
    prompt.initialText = name;
    Workspace& workspace = workspace_;
    const QPointer<Document> document = document_;
    const std::optional<QString> answer = promptText(workspace.dialogs(), prompt, false);
    // A cancelled prompt, an unchanged name and a vanished document all end here, before anything
    // is saved or touched.
    if (!answer || *answer == name || !document) return;
    workspace.saveAll();
    const QString path = document->path();
    reportedCall(workspace, [&] { workspace.repo()->renameAttachment(path, file, *answer); });
    attachmentsChanged(workspace, document);
}

void AttachmentsTabView::remove(const QString& file)
{
    if (!document_) return;
    const QString path = document_->path();
    // Only adds a sentence to the question; the removal itself is the same for linked and unlinked
    // files.
    bool linked = false;
    try {
        linked = workspace_.repo()->attachmentIsLinked(path, file);
    } catch (const std::exception&) {
        // Counted as not linked.
    }
    Alert alert;
    alert.message = QStringLiteral("Remove %1?").arg(quoted(fileName(file)));
    alert.informativeText = QStringLiteral("The file is deleted.");
    if (linked) {
        alert.informativeText +=
            QStringLiteral(" It is still linked from %1; the link will show as missing.").arg(fileName(path));
    }
    alert.informativeText += QStringLiteral(" You can get it back from git if it was committed.");
    alert.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    // An index into the buttons above: 0 is Remove. The check of the answer below relies on the
    // same order, so the three must change together.
    alert.destructiveButton = 0;
    Workspace& workspace = workspace_;
    const QPointer<Document> document = document_;
    if (workspace.dialogs().runAlert(alert) != 0 || !document) return;
    workspace.saveAll();
    reportedCall(workspace, [&] { workspace.repo()->removeAttachment(path, file); });
    attachmentsChanged(workspace, document);
}

QStringList AttachmentsTabView::selectedFiles() const
{
    QStringList files;
    // Row numbers index the attachments directly because the table shows the model without a
    // sorting or filtering proxy; adding one would require mapping the indexes here and in
    // showContextMenu.
    for (const QModelIndex& row : table_->selectionModel()->selectedRows()) {
        files.append(model_->attachments()[row.row()].file);
    }
    return files;
}

void AttachmentsTabView::showContextMenu(const QPoint& position)
{
    const QModelIndex clicked = table_->indexAt(position);
    if (!clicked.isValid()) return;
    // A click inside the selection concerns the selection; elsewhere only the clicked row.
    QStringList files = selectedFiles();
    // With rows 2 and 4 selected, a click on row 3 concerns row 3 alone, while a click on row 2
    // concerns both.
    if (!table_->selectionModel()->isRowSelected(clicked.row(), {})) {
        files = {model_->attachments()[clicked.row()].file};
    }
    // The entries act on a single file, so a selection of several rows gets no menu.
    if (files.size() != 1) return;
    // Not this view's child: an entry's question may see this view go before the menu does.
    QMenu popup;
    addEntries(popup, menu(files.first()));
    // The position is in the viewport's coordinates, below the column header, so the viewport has
    // to map it. Entries run inside exec(), and nothing after it touches the view.
    popup.exec(table_->viewport()->mapToGlobal(position));
}

void AttachmentsTabView::setDropTargeted(bool targeted)
{
    dropTargeted_ = targeted;
    outline_->setVisible(targeted);
    if (targeted) outline_->raise();
}

void AttachmentsTabView::dragEnterEvent(QDragEnterEvent* event)
{
    // Left unaccepted, a drag without URLs, such as plain text, brings no drop here.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void AttachmentsTabView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setDropTargeted(false);
}

void AttachmentsTabView::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    // Qt sends no leave event after a drop, so the outline has to be taken down here as well.
    setDropTargeted(false);
    attachData(*event->mimeData());
}

}  // namespace agendo::ui
