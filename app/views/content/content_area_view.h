// The middle pane of a repo window, top to bottom: the tab bar of the open
// documents, the selected document's header and document tabs, the find bar
// (not while only the preview shows), the editor area, the action strip and
// the status bar. The editor area stacks the window's editor host, the
// attachments tab and the empty state. Files dropped anywhere on the pane go
// to the window, save where a piece takes its own drops (the text view, the
// attachments tab); the pane outlines itself while files hover.
// Pieces come and go with the workspace's tabs, selection and mode.
#pragma once

#include "model/editor_mode.h"
#include "views/content/editor_action_strip.h"
#include "views/content/tab_bar_view.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace agendo::ui {

class AssistantModel;
class Document;
class DropOutline;
class EditorStatus;
class EmptyStateView;
class FindBarModel;
class FindBarView;
class SelectedDocumentViews;
class StatusBarView;
class Workspace;

// What the content area takes from its window.
struct ContentAreaHooks {
    // The window's editor container; hosted as it is, never changed here.
    QWidget* editorHost = nullptr;
    // The status of a document's editor.
    std::function<EditorStatus&(Document&)> statusOf;
    std::function<void(const QList<QUrl>&)> openDropped;
    CaretProbe caret;
    // The tab menu's Export as PDF.
    ExportPdf exportPdf;
    // The host's parts as Tab reads them, left to right; without it the host is one part.
    std::function<QList<QWidget*>()> hostParts;
};

class ContentAreaView : public QWidget {
    Q_OBJECT

public:
    ContentAreaView(Workspace& workspace, AssistantModel& assistant, FindBarModel& findBar, ContentAreaHooks hooks,
                    QWidget* parent = nullptr);

    TabBarView& tabBar() const { return *tabBar_; }
    FindBarView& findBar() const { return *findBar_; }
    QWidget& editorArea() const { return *editorArea_; }
    EmptyStateView& emptyState() const { return *emptyState_; }
    StatusBarView& statusBar() const { return *statusBar_; }
    SelectedDocumentViews& documentViews() const { return *documentViews_; }
    // The piece the editor area shows now.
    QWidget* shownInEditorArea() const;
    // Whether the find bar has its place in the stack now.
    bool showsFindBar() const;
    // Its parts top to bottom, as Tab visits them: tabs, header, find bar, editor area (the host's
    // parts left to right), action strip, status bar.
    QList<QWidget*> readingOrder() const;

    // The diagrams the preview rendered last.
    void setDiagramCount(int count);
    // The window's editor mode: the find bar and the status bar follow it.
    void setMode(EditorMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();

    Workspace& workspace_;
    ContentAreaHooks hooks_;
    QWidget* tabBarSlot_;
    TabBarView* tabBar_;
    QWidget* headerSlot_;
    QWidget* findBarSlot_;
    FindBarModel& findModel_;
    FindBarView* findBar_;
    QWidget* editorArea_;
    QStackedLayout* editorStack_;
    EmptyStateView* emptyState_;
    QWidget* stripSlot_;
    QWidget* statusSlot_;
    StatusBarView* statusBar_;
    SelectedDocumentViews* documentViews_;
    DropOutline* outline_ = nullptr;
    EditorMode mode_ = EditorMode::source;
};

}  // namespace agendo::ui
