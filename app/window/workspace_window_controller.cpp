#include "window/workspace_window_controller.h"

#include "bridge/agendo_error.h"
#include "editor/editor_status.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/workspace.h"
#include "preview/preview_controller.h"
#include "window/assistant_runner.h"
#include "window/document_editor.h"
#include "window/window_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace agendo::ui {
namespace {

const QString splitKey = QStringLiteral("WorkspaceSplit");

QString modeRawValue(EditorMode mode)
{
    switch (mode) {
    case EditorMode::source: return QStringLiteral("source");
    case EditorMode::split: return QStringLiteral("split");
    case EditorMode::preview: return QStringLiteral("preview");
    }
    return {};
}

QWidget* emptySlot(const char* name, int minimum, int maximum)
{
    auto* slot = new QWidget;
    slot->setObjectName(QString::fromLatin1(name));
    slot->setMinimumWidth(minimum);
    slot->setMaximumWidth(maximum);
    return slot;
}

}  // namespace

WorkspaceWindowController::WorkspaceWindowController(std::unique_ptr<Workspace> workspace, WindowContext context)
    : context_(context),
      workspace_(std::move(workspace))
{
    setMinimumSize(minimumWindowSize);
    buildPanes();
    resize(defaultSize);
    if (context_.uiTestWindowSize) {
        const QSize asked = context_.uiTestWindowSize->toSize();
        resize(asked.expandedTo(minimumWindowSize));
    }
    updateTitle();
}

WorkspaceWindowController::~WorkspaceWindowController()
{
    // The panes go first: the container hands the editor and the preview's view
    // back to their owners, which must still exist then.
    delete panes_;
    shown_.reset();
    preview_.reset();
}

void WorkspaceWindowController::buildPanes()
{
    panes_ = new QSplitter(Qt::Horizontal, this);
    panes_->setObjectName(QStringLiteral("panes"));
    panes_->addWidget(emptySlot("sidebar", sidebarMinimum, sidebarMaximum));
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("content"));
    content_->setMinimumWidth(contentMinimum);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    panes_->addWidget(content_);
    panes_->addWidget(emptySlot("assistant", chatMinimum, chatMaximum));
    panes_->setCollapsible(sidebarPane, true);
    panes_->setCollapsible(contentPane, false);
    panes_->setCollapsible(chatPane, true);
    panes_->setStretchFactor(contentPane, 1);
    // One layout for all windows: the side panes' last widths.
    if (const nlohmann::json* stored = context_.defaults.jsonValue(splitKey);
        stored && stored->is_array() && stored->size() == 3 && (*stored)[0].is_number_integer() &&
        (*stored)[2].is_number_integer()) {
        if (int width = (*stored)[0].get<int>(); width > 0) sidebarWidth_ = width;
        if (int width = (*stored)[2].get<int>(); width > 0) chatWidth_ = width;
    }
    sidebarWidth_ = std::clamp(sidebarWidth_, sidebarMinimum, sidebarMaximum);
    chatWidth_ = std::clamp(chatWidth_, chatMinimum, chatMaximum);
    panes_->setSizes({sidebarWidth_, defaultSize.width() - sidebarWidth_, 0});
    connect(panes_, &QSplitter::splitterMoved, this, &WorkspaceWindowController::panesMoved);
    setCentralWidget(panes_);
}

Document* WorkspaceWindowController::selectedDocument() const
{
    return shown_ ? &shown_->document() : nullptr;
}

EditorController* WorkspaceWindowController::selectedEditor() const
{
    return shown_ ? &shown_->editor() : nullptr;
}

Document* WorkspaceWindowController::openDocument(const QString& relPath)
{
    if (shown_ && shown_->document().path() == relPath) return &shown_->document();
    std::unique_ptr<Document> document;
    try {
        document = Document::open(*workspace_, relPath);
    } catch (const AgendoError&) {
        QApplication::beep();
        return nullptr;
    }
    if (shown_ && !shown_->document().save()) return nullptr;
    select(std::make_unique<DocumentEditor>(std::move(document), context_.settings, context_.clock));
    return &shown_->document();
}

void WorkspaceWindowController::ensurePreview()
{
    if (container_) return;
    preview_ = std::make_unique<PreviewController>(context_.settings);
    container_ = new EditorPreviewContainer(*preview_, context_.defaults, context_.clock);
    content_->layout()->addWidget(container_);
    container_->show();
    if (shown_) container_->setEditor(&shown_->editor().textView());
    showPreviewDocument();
}

void WorkspaceWindowController::showPreviewDocument()
{
    if (!preview_ || !shown_) return;
    const Document& document = shown_->document();
    const QString folder = QFileInfo(document.filePath()).absolutePath();
    const QString noteFolder = QFileInfo(document.path()).path();
    preview_->setDocument({std::filesystem::path(workspace_->rootPath().toStdString()),
                           QUrl::fromLocalFile(folder + u'/').toString(),
                           noteFolder == u"." ? QString() : noteFolder});
}

void WorkspaceWindowController::select(std::unique_ptr<DocumentEditor> shown)
{
    MarkdownTextView& view = shown->editor().textView();
    if (container_) container_->setEditor(&view);
    else {
        content_->layout()->addWidget(&view);
        view.show();
    }
    shown_ = std::move(shown);
    Document& document = shown_->document();
    for (auto signal : {&Document::titleChanged, &Document::pathChanged, &Document::infoChanged}) {
        connect(&document, signal, this, &WorkspaceWindowController::updateTitle);
    }
    connect(&document, &Document::dirtyChanged, this, &WorkspaceWindowController::updateTitle);
    EditorStatus& status = shown_->editor().status();
    connect(&status, &EditorStatus::changed, this, [this, &status] { statusBar()->showMessage(status.message()); });

    showPreviewDocument();
    updateTitle();
    if (mode() != EditorMode::preview) shown_->editor().textView().setFocus();
    emit selectionChanged();
}

bool WorkspaceWindowController::saveAll()
{
    return !shown_ || shown_->document().save();
}

WindowSession WorkspaceWindowController::sessionState(const std::optional<QString>& frame)
{
    saveAll();
    WindowSession session;
    session.root = workspace_->rootPath();
    if (shown_) session.tabs = {shown_->document().path()};
    session.selectedFolder = workspace_->selectedFolder();
    session.sidebarVisible = sidebarVisible_;
    session.chatVisible = chatVisible_;
    session.mode = modeRawValue(mode());
    session.frame = frame;
    return session;
}

std::optional<QString> WorkspaceWindowController::resolveStoredPath(const QString& relPath) const
{
    if (QFileInfo::exists(QString::fromStdString(workspace_->absolutePath(relPath).string()))) return relPath;
    return std::nullopt;
}

void WorkspaceWindowController::restore(const WindowSession& session)
{
    if (session.frame) {
        if (const std::optional<QRect> frame = parseFrame(*session.frame)) setGeometry(*frame);
    }
    if (session.selectedFolder) {
        // The folder list arrives with the first refresh, which keeps a selection that still exists.
        if (const std::optional<QString> folder = resolveStoredPath(*session.selectedFolder);
            folder && QFileInfo(QString::fromStdString(workspace_->absolutePath(*folder).string())).isDir()) {
            workspace_->setSelectedFolder(folder);
        }
    }
    // One document is shown at a time: the selected one of the stored tabs.
    QStringList tabs;
    for (const QString& tab : session.tabs) {
        if (std::optional<QString> path = resolveStoredPath(tab)) tabs.append(*path);
    }
    if (!tabs.isEmpty()) openDocument(tabs[std::clamp<qsizetype>(session.selectedIndex, 0, tabs.size() - 1)]);
    setSidebarVisible(session.sidebarVisible);
    if (session.chatVisible) setChatVisible(true);
}

void WorkspaceWindowController::setMode(EditorMode mode)
{
    const EditorMode current = this->mode();
    if (mode == current) return;
    ensurePreview();
    EditorController* editor = selectedEditor();
    if (current == EditorMode::preview && editor) {
        // Back to the editor at the line the preview shows.
        container_->setMode(mode);
        QPointer<WorkspaceWindowController> self(this);
        preview_->topLine([self](int line) {
            if (self && self->selectedEditor()) self->selectedEditor()->scrollToLine(line, true, false);
        });
    } else {
        const int topLine = container_->editorTopLine();
        container_->setMode(mode);
        if (mode == EditorMode::preview && editor) preview_->render(editor->textView().toPlainText(), topLine);
    }
    if (mode == EditorMode::preview) preview_->webView()->setFocus();
    else if (editor) editor->textView().setFocus();
}

void WorkspaceWindowController::setSidebarVisible(bool visible)
{
    if (visible == sidebarVisible_) return;
    sidebarVisible_ = visible;
    setPaneVisible(sidebarPane, visible);
    emit sidebarVisibleChanged(visible);
}

void WorkspaceWindowController::setChatVisible(bool visible)
{
    if (visible == chatVisible_) return;
    chatVisible_ = visible;
    setPaneVisible(chatPane, visible);
    emit chatVisibleChanged(visible);
}

void WorkspaceWindowController::setPaneVisible(Pane pane, bool visible)
{
    QList<int> sizes = panes_->sizes();
    const int total = sizes[0] + sizes[1] + sizes[2];
    int& remembered = pane == sidebarPane ? sidebarWidth_ : chatWidth_;
    if (visible) {
        sizes[pane] = remembered;
        sizes[contentPane] = std::max(contentMinimum, total - sizes[sidebarPane] - sizes[chatPane]);
    } else {
        if (sizes[pane] > 0) remembered = sizes[pane];
        sizes[contentPane] += sizes[pane];
        sizes[pane] = 0;
    }
    panes_->setSizes(sizes);
}

void WorkspaceWindowController::panesMoved()
{
    const QList<int> sizes = panes_->sizes();
    if (sizes[sidebarPane] > 0) sidebarWidth_ = sizes[sidebarPane];
    if (sizes[chatPane] > 0) chatWidth_ = sizes[chatPane];
    context_.defaults.setJson(splitKey, nlohmann::json::array({sizes[0], sizes[1], sizes[2]}));
    // A divider dragged shut or open tells the flags.
    if ((sizes[sidebarPane] > 0) != sidebarVisible_) {
        sidebarVisible_ = sizes[sidebarPane] > 0;
        emit sidebarVisibleChanged(sidebarVisible_);
    }
    if ((sizes[chatPane] > 0) != chatVisible_) {
        chatVisible_ = sizes[chatPane] > 0;
        emit chatVisibleChanged(chatVisible_);
    }
}

WindowTitle WorkspaceWindowController::currentTitle() const
{
    std::optional<ShownDocument> shown;
    if (shown_) {
        const Document& document = shown_->document();
        shown = ShownDocument{document.displayName(), document.path(), document.isDirty()};
    }
    return agendo::ui::windowTitle(workspace_->rootPath(), shown, QDir::homePath());
}

void WorkspaceWindowController::updateTitle()
{
    setWindowTitle(currentTitle().joined());
}

void WorkspaceWindowController::flash(const QString& message, bool isError)
{
    if (shown_) {
        shown_->editor().status().show(message, isError ? errorFlashSeconds : flashSeconds);
    } else if (isError) {
        context_.dialogs.runAlert({message, {}, {QStringLiteral("OK")}, std::nullopt});
    }
}

void WorkspaceWindowController::stopAssistant()
{
    if (assistant_) assistant_->stop();
}

void WorkspaceWindowController::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        if (!saveAll()) {
            event->ignore();
            return;
        }
        stopAssistant();
        closing_ = true;
        emit windowClosing(this);
    }
    event->accept();
}

void WorkspaceWindowController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) saveAll();
    QMainWindow::changeEvent(event);
}

}  // namespace agendo::ui
