#include "window/workspace_window_controller.h"

#include "assistant/panel/assistant_panel_view.h"
#include "editor/editor_media.h"
#include "editor/editor_status.h"
#include "editor/markdown_text_view.h"
#include "export/pdf_exporter.h"
#include "kit/desktop_hooks.h"
#include "kit/reading_order.h"
#include "model/app_settings.h"
#include "model/assistant/assistant_model.h"
#include "model/defaults_store.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/item_attachments.h"
#include "model/plans_migration.h"
#include "model/workspace.h"
#include "preview/preview_controller.h"
#include "views/content/content_area_view.h"
#include "window/document_editor.h"
#include "window/preview_stop.h"
#include "window/sidebar_pane.h"
#include "window/web_surface.h"
#include "window/window_actions.h"
#include "window/window_frame.h"
#include "kit/desktop_hooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QOpenGLWidget>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace agendo::ui {
namespace {

const QString splitKey = QStringLiteral("WorkspaceSplit");

QWidget* paneSlot(const char* name, int minimum, int maximum)
{
    auto* slot = new QWidget;
    slot->setObjectName(QString::fromLatin1(name));
    slot->setMinimumWidth(minimum);
    slot->setMaximumWidth(maximum);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

}  // namespace

WorkspaceWindowController::WorkspaceWindowController(std::unique_ptr<Workspace> workspace, WindowContext context)
    : context_(context),
      dialogs_(context.dialogs.forWindow(*this)),
      workspace_(std::move(workspace))
{
    setMinimumSize(minimumWindowSize);
    reserveWebSurface();
    buildPanes();
    resize(defaultSize);
    if (context_.uiTestWindowSize) resize(context_.uiTestWindowSize->toSize().expandedTo(minimumWindowSize));
    observe();
    updateTitle();
    workspace_->setWindow(this);
}

WorkspaceWindowController::~WorkspaceWindowController()
{
    workspace_->setWindow(nullptr);
    // The panes go first: the container hands the editor and the preview's view
    // back to their owners, which must still exist then. A focused view leaving
    // asks for the next stop, which parts half taken down cannot tell.
    contentArea_ = nullptr;
    delete panes_;
    // An editor going down still signals (copying no longer available) to actions that look the
    // selected editor up: they find none, not a map half cleared.
    auto editors = std::move(editors_);
    editors_.clear();
    editors.clear();
    // Export pages use the preview's profile.
    exporter_.reset();
    preview_.reset();
}

void WorkspaceWindowController::reserveWebSurface()
{
    // The web preview draws into an OpenGL texture. Joining a window made
    // without an OpenGL surface, it makes Qt destroy and re-create the native
    // window, which flickers and left the page grey until the next resize. A GL
    // widget present before the window is made gives it that surface from the
    // start; kept hidden, it never makes a context of its own. But from then on
    // every repaint of the window, a keystroke's too, is composed through
    // OpenGL: a copy and upload of the whole window. So none where the page
    // needs no texture: with Qt Quick's software renderer the web view paints
    // like any widget. The offscreen and minimal platforms draw without OpenGL
    // and crash flushing such a window.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal") return;
    if (quickRendersInSoftware()) return;
    auto* placeholder = new QOpenGLWidget(this);
    placeholder->setObjectName(QStringLiteral("webSurface"));
    placeholder->hide();
}

void WorkspaceWindowController::buildPanes()
{
    panes_ = new QSplitter(Qt::Horizontal, this);
    panes_->setObjectName(QStringLiteral("panes"));
    QWidget* sidebarSlot = paneSlot("sidebar", sidebarMinimum, sidebarMaximum);
    sidebarSlot->layout()->addWidget(makeSidebarPane(assistant(), context_.settings, context_.repoLists,
                                                      [this](const QString& mdPath) { exporter().exportPdf(mdPath); }));
    panes_->addWidget(sidebarSlot);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("content"));
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    buildFindBar();
    panes_->addWidget(surroundContent());
    QWidget* assistantSlot = paneSlot("assistant", chatMinimum, chatMaximum);
    assistantSlot->layout()->addWidget(new AssistantPanelView(assistant(), context_.defaults, context_.clock, [this] {
        // The hooks arrive with the menus, after the panes are built.
        WindowActions* actions = WindowActions::of(this);
        if (actions && actions->hooks().showAiSettings) actions->hooks().showAiSettings();
    }));
    panes_->addWidget(assistantSlot);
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
    const int sidebar = sidebarVisible_ ? sidebarWidth_ : 0;
    const int assistant = chatVisible_ ? chatWidth_ : 0;
    panes_->setSizes({sidebar, defaultSize.width() - sidebar - assistant, assistant});
    connect(panes_, &QSplitter::splitterMoved, this, &WorkspaceWindowController::panesMoved);
    setCentralWidget(panes_);
}

void WorkspaceWindowController::observe()
{
    Workspace& workspace = *workspace_;
    connect(&workspace, &Workspace::tabsChanged, this, &WorkspaceWindowController::tabsChanged);
    connect(&workspace, &Workspace::selectedDocumentChanged, this, &WorkspaceWindowController::selectedDocumentChanged);
    connect(&workspace, &Workspace::flash, this, [this](const QString& message) { flash(message, false); });
    connect(&workspace, &Workspace::beep, this, [] { desktopHooks().beep(); });
    connect(&workspace, &Workspace::lastErrorChanged, this, [this] {
        if (!workspace_->lastError().isEmpty()) flash(workspace_->lastError(), true);
    });
}

AssistantModel& WorkspaceWindowController::assistant()
{
    if (!assistant_) {
        assistant_ = std::make_unique<AssistantModel>(*workspace_, [] { desktopHooks().beep(); },
                                                      [this] { setChatVisible(true); });
    }
    return *assistant_;
}

Document* WorkspaceWindowController::selectedDocument() const
{
    return workspace_->selected();
}

EditorController* WorkspaceWindowController::selectedEditor() const
{
    Document* document = workspace_->selected();
    if (!document) return nullptr;
    const auto found = editors_.find(document);
    return found == editors_.end() ? nullptr : &found->second->editor();
}

Document* WorkspaceWindowController::openDocument(const QString& relPath)
{
    return workspace_->open(relPath, true);
}

DocumentEditor& WorkspaceWindowController::editorFor(Document& document)
{
    std::unique_ptr<DocumentEditor>& slot = editors_[&document];
    if (slot) return *slot;
    slot = std::make_unique<DocumentEditor>(document, context_.settings, context_.clock);
    closeFindBarOnEscape(slot->editor());
    EditorController& editor = slot->editor();
    editor.media().hooks.attachFiles = [this, &document](const QStringList& files) {
        addAttachments(*workspace_, files, document, true, true);
    };
    connect(&editor, &EditorController::openLinkRequested, this,
            [this, &document](const QString& link) { openRelativeLink(link, &document); });
    connect(&editor, &EditorController::pickImageRequested, this, &WorkspaceWindowController::pickImage);
    // The context menu's item is the Assistant menu's command, with its rule and its quoting.
    connect(&editor, &EditorController::askAssistantAboutSelection, this, [this] {
        if (WindowActions* actions = WindowActions::of(this)) {
            actions->validate();
            if (QAction* ask = actions->action(QStringLiteral("askClaudeAboutSelection"))) ask->trigger();
        }
    });
    for (auto signal : {&Document::titleChanged, &Document::pathChanged, &Document::infoChanged}) {
        connect(&document, signal, this, &WorkspaceWindowController::updateTitle);
    }
    connect(&document, &Document::dirtyChanged, this, &WorkspaceWindowController::updateTitle);
    return *slot;
}

void WorkspaceWindowController::tabsChanged()
{
    const QList<Document*> open = workspace_->tabs();
    for (auto it = editors_.begin(); it != editors_.end();) {
        if (open.contains(it->first)) {
            ++it;
            continue;
        }
        // A closed tab's editor may still be on show until the selection moves on.
        MarkdownTextView* view = &it->second->editor().textView();
        if (container_ && container_->isAncestorOf(view)) container_->setEditor(nullptr);
        if (bareEditor_ == view) bareEditor_ = nullptr;
        it = editors_.erase(it);
    }
}

void WorkspaceWindowController::selectedDocumentChanged()
{
    Document* document = workspace_->selected();
    EditorController* editor = document ? &editorFor(*document).editor() : nullptr;
    MarkdownTextView* view = editor ? &editor->textView() : nullptr;
    keepPreviewPlace();
    // Before it renders: the preview shows the new document from its own folder, its images too.
    showPreviewDocument();
    if (container_) {
        container_->setEditor(editor);
    } else if (bareEditor_ != view) {
        auto* layout = static_cast<QVBoxLayout*>(content_->layout());
        if (bareEditor_) {
            bareEditor_->hide();
            bareEditor_->setParent(nullptr);
        }
        bareEditor_ = view;
        if (view) {
            layout->addWidget(view);
            view->show();
        }
    }
    updateTitle();
    if (view && mode() != EditorMode::preview) view->setFocus();
}

void WorkspaceWindowController::keepPreviewPlace()
{
    if (mode_ != EditorMode::preview || !container_ || !container_->editor()) return;
    // Read alone, the document's place is where its page was left; its editor keeps it for the next visit.
    QPointer<EditorController> leaving(container_->editor());
    preview_->topLine([leaving](int line) {
        if (leaving) leaving->scrollToLine(line, true, false);
    });
}

void WorkspaceWindowController::startPreview()
{
    if (preview_) return;
    preview_ = std::make_unique<PreviewController>(context_.settings);
    previewStop_ = new PreviewStop(*preview_->webView(), [this] { focusNextPrevChild(false); }, this);
    connect(preview_.get(), &PreviewController::diagramCount, contentArea_, &ContentAreaView::setDiagramCount);
    // Files dropped on the preview go where drops on the rest of the editor area go.
    preview_->webView()->setAcceptDrops(false);
    connect(preview_.get(), &PreviewController::relativeLinkRequested, this,
            [this](const QString& link) { openRelativeLink(link, workspace_->selected()); });
}

PdfExporter& WorkspaceWindowController::exporter()
{
    if (!exporter_) {
        startPreview();
        exporter_ = std::make_unique<PdfExporter>(*workspace_, *preview_, context_.defaults, *this,
                                                  [this](const QString& message, bool isError) { flash(message, isError); });
    }
    return *exporter_;
}

void WorkspaceWindowController::ensurePreview()
{
    if (container_) return;
    startPreview();
    container_ = new EditorPreviewContainer(*preview_, context_.defaults, context_.clock);
    content_->layout()->addWidget(container_);
    container_->show();
    container_->setEditor(selectedEditor());
    bareEditor_ = nullptr;
    showPreviewDocument();
}

void WorkspaceWindowController::showPreviewDocument()
{
    const Document* document = workspace_->selected();
    if (!preview_ || !document) return;
    const QString folder = QFileInfo(document->filePath()).absolutePath();
    const QString noteFolder = QFileInfo(document->path()).path();
    preview_->setDocument({std::filesystem::path(workspace_->rootPath().toStdString()),
                           QUrl::fromLocalFile(folder + u'/').toString(),
                           noteFolder == u"." ? QString() : noteFolder});
}

bool WorkspaceWindowController::saveAll(SavePurpose purpose)
{
    return workspace_->saveAll(purpose);
}

void WorkspaceWindowController::bringForwardForQuestion()
{
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

bool WorkspaceWindowController::amongOtherWindows() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [this](QWidget* window) {
        return window != this && window->isVisible() && qobject_cast<WorkspaceWindowController*>(window);
    });
}

WindowSession WorkspaceWindowController::sessionState(const std::optional<QString>& frame, SavePurpose purpose)
{
    WindowSession session = workspace_->sessionState(frame, purpose);
    session.mode = mode_;
    session.sidebarVisible = sidebarVisible_;
    session.chatVisible = chatVisible_;
    return session;
}

std::optional<QString> WorkspaceWindowController::resolveStoredPath(const QString& relPath) const
{
    if (QFileInfo::exists(QString::fromStdString(workspace_->absolutePath(relPath).string()))) return relPath;
    // A session stored before the plans folder became .plans.
    return migratedPath(*workspace_, relPath);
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
    for (const QString& tab : session.tabs) {
        const std::optional<QString> path = resolveStoredPath(tab);
        if (path && !workspace_->documentFor(*path)) workspace_->open(*path, false);
    }
    if (const QList<Document*> tabs = workspace_->tabs(); !tabs.isEmpty()) {
        workspace_->setSelectedID(tabs[std::clamp<qsizetype>(session.selectedIndex, 0, tabs.size() - 1)]->id());
    }
    setSidebarVisible(session.sidebarVisible);
    if (session.chatVisible) setChatVisible(true);
}

EditorMode WorkspaceWindowController::mode() const
{
    return mode_;
}

void WorkspaceWindowController::setMode(EditorMode mode)
{
    const EditorMode current = mode_;
    if (mode == current) return;
    ensurePreview();
    mode_ = mode;
    contentArea_->setMode(mode);
    container_->setMode(mode);
    EditorController* editor = selectedEditor();
    if (mode == EditorMode::preview) preview_->webView()->setFocus();
    else if (editor) editor->textView().setFocus();
    emit modeChanged();
    if (current == EditorMode::preview && editor) {
        // Back to the editor at the line the preview shows.
        QPointer<WorkspaceWindowController> self(this);
        preview_->topLine([self](int line) {
            if (self && self->selectedEditor()) self->selectedEditor()->scrollToLine(line, true, false);
        });
    }
}

bool WorkspaceWindowController::sidebarVisible() const
{
    return sidebarVisible_;
}

bool WorkspaceWindowController::chatVisible() const
{
    return chatVisible_;
}

void WorkspaceWindowController::setSidebarVisible(bool visible)
{
    if (visible == sidebarVisible_) return;
    sidebarVisible_ = visible;
    fitPanes(sidebarPane);
    setPaneVisible(sidebarPane, visible);
    emit sidebarVisibleChanged();
}

void WorkspaceWindowController::setChatVisible(bool visible)
{
    if (visible == chatVisible_) return;
    chatVisible_ = visible;
    fitPanes(chatPane);
    setPaneVisible(chatPane, visible);
    emit chatVisibleChanged();
}

int WorkspaceWindowController::panesLeastWidth(bool sidebar, bool chat) const
{
    // A folded pane keeps its handle.
    return contentMinimum + 2 * panes_->handleWidth() + (sidebar ? sidebarMinimum : 0) + (chat ? chatMinimum : 0);
}

void WorkspaceWindowController::fitPanes(Pane kept)
{
    if (sidebarVisible_ && chatVisible_ && width() < panesLeastWidth(true, true)) {
        if (kept == sidebarPane) setChatVisible(false);
        else setSidebarVisible(false);
    }
    const int least = std::max(panesLeastWidth(false, chatVisible_), panesLeastWidth(sidebarVisible_ && !chatVisible_, false));
    // A window narrower than that is widened.
    setMinimumWidth(std::max(minimumWindowSize.width(), least));
}

void WorkspaceWindowController::setPaneVisible(Pane pane, bool visible)
{
    QList<int> sizes = panes_->sizes();
    // A pane dragged open or shut is where the flag says already.
    if ((sizes[pane] > 0) == visible) return;
    const int total = sizes[0] + sizes[1] + sizes[2];
    int& remembered = pane == sidebarPane ? sidebarWidth_ : chatWidth_;
    if (visible) {
        sizes[pane] = remembered;
        sizes[contentPane] = std::max(contentMinimum, total - sizes[sidebarPane] - sizes[chatPane]);
    } else {
        remembered = sizes[pane];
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
    setSidebarVisible(sizes[sidebarPane] > 0);
    setChatVisible(sizes[chatPane] > 0);
}

WindowTitle WorkspaceWindowController::currentTitle() const
{
    std::optional<ShownDocument> shown;
    if (const Document* document = workspace_->selected()) {
        shown = ShownDocument{document->displayName(), document->path(), document->isDirty()};
    }
    return agendo::ui::windowTitle(workspace_->rootPath(), shown, QDir::homePath());
}

void WorkspaceWindowController::updateTitle()
{
    setWindowTitle(currentTitle().joined());
}

void WorkspaceWindowController::flash(const QString& message, bool isError)
{
    if (EditorController* editor = selectedEditor()) {
        editor->status().show(message, isError ? errorFlashSeconds : flashSeconds);
    } else if (isError) {
        dialogs_->runAlert({message, {}, {QStringLiteral("OK")}, std::nullopt});
    }
}

void WorkspaceWindowController::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        // Quitting with a question open: what could not be saved stays unsaved.
        if (!saveAll(SavePurpose::close) && workspace_->savesMayAsk()) {
            event->ignore();
            return;
        }
        workspace_->assistantHandle().stop();
        closing_ = true;
        emit windowClosing(this);
    }
    event->accept();
}

void WorkspaceWindowController::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Starting the web engine and loading the page take seconds; begun once
    // the window is up, they are done before the first switch to a preview mode.
    if (!preview_) QTimer::singleShot(previewStartDelay, this, &WorkspaceWindowController::startPreview);
}

QList<QWidget*> WorkspaceWindowController::readingOrder() const
{
    if (!contentArea_) return {};
    QList<QWidget*> parts{panes_->widget(sidebarPane)};
    parts += contentArea_->readingOrder();
    parts.append(panes_->widget(chatPane));
    for (QToolBar* toolbar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) parts.append(toolbar);
    return parts;
}

bool WorkspaceWindowController::focusNextPrevChild(bool next)
{
    // Overlays inside the window, which lie in none of its parts, keep the usual order.
    if (QWidget* stop = nextInReadingOrder(readingOrder(), focusWidget(), next)) {
        if (previewStop_ && previewStop_->holds(stop)) previewStop_->enter();
        else stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

void WorkspaceWindowController::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitPanes(chatPane);
}

void WorkspaceWindowController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) saveAll();
    QMainWindow::changeEvent(event);
}

}  // namespace agendo::ui
