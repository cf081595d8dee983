// One repo's document window: the split of sidebar, content and assistant
// panes and which side panes show, the editor of the workspace's selected
// document, the title, transient messages, the editor mode, and saving on
// close and deactivation.
// The assistant pane holds the assistant panel.
// The web preview starts loading its page a moment after the window is shown
// (the web engine takes a second or more to start, which the window doesn't
// wait for) and joins the content when a mode first shows it.
// Main thread only.
#pragma once

#include "model/save_purpose.h"
#include "model/window_session.h"
#include "model/workspace_window.h"
#include "preview/editor_preview_container.h"
#include "views/find/find_bar_model.h"
#include "window/window_title.h"

#include <QMainWindow>
#include <QPointer>
#include <QSizeF>

#include <chrono>

#include <map>
#include <memory>
#include <optional>

class QSplitter;

namespace agendo::ui {

class AppSettings;
class AssistantModel;
class ContentAreaView;
class DefaultsStore;
class Dialogs;
class Document;
class DocumentEditor;
class EditorController;
class PdfExporter;
class PreviewController;
class PreviewStop;
class RepoLists;
class TimerClock;
class Workspace;

struct WindowContext {
    AppSettings& settings;
    DefaultsStore& defaults;
    // The favourite and recent repos the sidebar and the menus show.
    RepoLists& repoLists;
    // The application's dialogs, which make the window's own.
    Dialogs& dialogs;
    TimerClock& clock;
    // A UI test's requested window size.
    std::optional<QSizeF> uiTestWindowSize;
};

class WorkspaceWindowController : public QMainWindow, private WorkspaceWindow {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1320, 840};
    static constexpr QSize minimumWindowSize{640, 400};
    static constexpr int sidebarMinimum = 240;
    static constexpr int sidebarMaximum = 480;
    static constexpr int contentMinimum = 360;
    static constexpr int chatMinimum = 300;
    static constexpr int chatMaximum = 640;
    static constexpr double flashSeconds = 5;
    static constexpr double errorFlashSeconds = 10;
    static constexpr std::chrono::milliseconds previewStartDelay{250};
    enum Pane { sidebarPane = 0, contentPane = 1, chatPane = 2 };

    WorkspaceWindowController(std::unique_ptr<Workspace> workspace, WindowContext context);
    ~WorkspaceWindowController() override;

    Workspace& workspace() const { return *workspace_; }
    RepoLists& repoLists() const { return context_.repoLists; }
    // Every question of this window asks through these, and sits over it.
    Dialogs& dialogs() const override { return *dialogs_; }
    // The window's assistant session, made on first use and kept while the window lives.
    AssistantModel& assistant();
    // Nothing until the window was shown or a mode shows the preview.
    PreviewController* preview() const { return preview_.get(); }
    EditorPreviewContainer* container() const { return container_; }
    // PDF export of this window's documents; starts the preview when it hasn't yet.
    PdfExporter& exporter();
    QSplitter& panes() const { return *panes_; }
    ContentAreaView& contentArea() const { return *contentArea_; }
    // The window's parts in the order Tab visits them: the sidebar, the content area's
    // parts top to bottom (the editor before the preview beside it), the assistant panel,
    // then the toolbar. The preview page is one stop, whose links Tab walks from there.
    QList<QWidget*> readingOrder() const;

    // The workspace's selected document and its editor.
    Document* selectedDocument() const;
    EditorController* selectedEditor() const;
    // Opens a repo-relative file as a tab and selects it; nothing (and a beep) when it can't be read.
    Document* openDocument(const QString& relPath);

    bool saveAll(SavePurpose purpose = SavePurpose::automatic);
    WindowSession sessionState(const std::optional<QString>& frame, SavePurpose purpose = SavePurpose::automatic);
    // Applies a stored session to this new window: frame, selected folder,
    // tabs, selection and panes; a missing path under a legacy `plans` folder
    // is looked for under `.plans`, and paths that exist in neither are
    // dropped. The mode is not applied: a window starts in source mode.
    void restore(const WindowSession& session);

    EditorMode mode() const;
    void setMode(EditorMode mode);

    bool sidebarVisible() const;
    bool chatVisible() const;
    void setSidebarVisible(bool visible);
    void setChatVisible(bool visible);

    WindowTitle currentTitle() const;
    void updateTitle();
    // Shown in the selected editor's status for 5 s (errors 10 s). Without a
    // selected document an error is an alert and anything else is dropped.
    void flash(const QString& message, bool isError);

    // --- Find (window_find.cpp) ---
    FindBarModel& findBar() const { return *findBar_; }
    // Find, or Find and Replace: leaves preview mode and opens the bar on the selection.
    void showFind(bool withReplace);
    void findNext();
    void findPrevious();
    // Links, drops and image picking (window_links.cpp).
    // A link as written in `document` (none: followed from nowhere): an anchor scrolls the
    // preview, web and mail links open in their programs, a repo Markdown file opens as a tab,
    // another file inside the repo in its default application (never a program); anything
    // else beeps.
    void openRelativeLink(const QString& link, Document* document);
    // Repo Markdown files open as tabs, in order; the other files are attached to the selected
    // document, or beep when there is none that can take them.
    void openDropped(const QList<QUrl>& urls);
    // Image files chosen in a window-modal dialog go into the selected document's images folder.
    void pickImage();

signals:
    // The window closes for good; the delegate forgets it.
    void windowClosing(WorkspaceWindowController* controller);
    void modeChanged();
    void sidebarVisibleChanged();
    void chatVisibleChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void bringForwardForQuestion() override;
    bool amongOtherWindows() const override;
    void reserveWebSurface();
    void buildPanes();
    // The find-bar model, and Escape in the editor closing the bar.
    void buildFindBar();
    void closeFindBarOnEscape(EditorController& editor);
    // The content pane around the editor host.
    QWidget* surroundContent();
    void observe();
    void startPreview();
    void ensurePreview();
    void showPreviewDocument();
    void selectedDocumentChanged();
    // In preview mode, the editor of the document the preview leaves scrolls to where its page was.
    void keepPreviewPlace();
    void tabsChanged();
    void setPaneVisible(Pane pane, bool visible);
    // The panes never cover each other: where the window is too narrow for both side panes
    // beside the content, the one other than `kept` folds away (the sidebar on a resize), and
    // the window is never narrower than the content with the side pane that stays.
    void fitPanes(Pane kept);
    // The width the panes need: the content's least and the shown side panes' least, handles included.
    int panesLeastWidth(bool sidebar, bool chat) const;
    void panesMoved();
    DocumentEditor& editorFor(Document& document);
    std::optional<QString> resolveStoredPath(const QString& relPath) const;

    WindowContext context_;
    // Made with the window, before anything asks; outlives the workspace that asks through them.
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<Workspace> workspace_;
    // Goes before the workspace it drives.
    std::unique_ptr<AssistantModel> assistant_;
    // One editor per open document, made when it is first shown.
    std::map<Document*, std::unique_ptr<DocumentEditor>> editors_;
    std::unique_ptr<PreviewController> preview_;
    // The page's place in the Tab order; made with the preview.
    PreviewStop* previewStop_ = nullptr;
    std::unique_ptr<PdfExporter> exporter_;
    std::unique_ptr<FindBarModel> findBar_;
    // Holds the editor alone until the container exists, then the container.
    QWidget* content_ = nullptr;
    ContentAreaView* contentArea_ = nullptr;
    EditorPreviewContainer* container_ = nullptr;
    QSplitter* panes_ = nullptr;
    // The editor view in `content_` while there is no container.
    QPointer<QWidget> bareEditor_;
    // The width each side pane had before it was collapsed.
    int sidebarWidth_ = sidebarMinimum;
    int chatWidth_ = chatMinimum;
    EditorMode mode_ = EditorMode::source;
    bool sidebarVisible_ = true;
    bool chatVisible_ = false;
    bool closing_ = false;
};

}  // namespace agendo::ui
