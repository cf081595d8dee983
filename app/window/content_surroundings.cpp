/*
 * Builds the widget that stands around the window's documents and stores it in contentArea_. The
 * view gets callbacks into the controller for editor status, dropped files, the caret, PDF export
 * and the order of panes. Each reads the controller's members when called, so a later change of
 * mode or split shows without rebuilding the view.
 */
#include "window/workspace_window_controller.h"

#include "editor/markdown_text_view.h"
#include "export/pdf_exporter.h"
#include "kit/overlay_room.h"
#include "model/workspace.h"
#include "views/content/content_area_view.h"
#include "window/document_editor.h"

namespace agendo::ui {

QWidget* WorkspaceWindowController::surroundContent()
{
    CaretProbe caret = [this](const Document& document) -> std::optional<EditorCaret> {
        if (mode_ == EditorMode::preview) return std::nullopt;
        const auto found = editors_.find(const_cast<Document*>(&document));
        if (found == editors_.end()) return std::nullopt;
        const MarkdownTextView& view = found->second->editor().textView();
        // The focus widget is asked of the editor's own window, which remembers it even while
        // another window is active. With text selected, the position is where the selection
        // starts, not where the cursor stands.
        return EditorCaret{view.window()->focusWidget() == &view, view.textCursor().selectionStart()};
    };
    ContentAreaHooks hooks{
        content_,
        [this](Document& document) -> EditorStatus& { return editorFor(document).editor().status(); },
        [this](const QList<QUrl>& urls) { openDropped(urls); },
        std::move(caret),
        [this](const QString& mdPath) { exporter().exportPdf(mdPath); },
        // Side by side, the editor reads before the preview, whichever joined the split first.
        [this] { return container_ ? container_->panes() : QList<QWidget*>{content_}; },
    };
    contentArea_ = new ContentAreaView(*workspace_, assistant(), *findBar_, std::move(hooks));
    contentArea_->setMinimumWidth(contentMinimum);
    // The editor's pickers and popups keep off the side panes.
    markOverlayRoom(*contentArea_);
    return contentArea_;
}

}  // namespace agendo::ui
