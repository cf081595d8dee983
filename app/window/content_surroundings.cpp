#include "window/workspace_window_controller.h"

#include "editor/markdown_text_view.h"
#include "model/workspace.h"
#include "views/content/selected_document_views.h"
#include "window/document_editor.h"

#include <QVBoxLayout>

namespace agendo::ui {

QWidget* WorkspaceWindowController::surroundContent()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("contentPane"));
    pane->setMinimumWidth(contentMinimum);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* above = new QWidget(pane);
    (new QVBoxLayout(above))->setContentsMargins(0, 0, 0, 0);
    auto* below = new QWidget(pane);
    (new QVBoxLayout(below))->setContentsMargins(0, 0, 0, 0);
    column->addWidget(above);
    column->addWidget(content_, 1);
    column->addWidget(below);
    CaretProbe caret = [this](const Document& document) -> std::optional<EditorCaret> {
        const auto found = editors_.find(const_cast<Document*>(&document));
        if (found == editors_.end()) return std::nullopt;
        const MarkdownTextView& view = found->second->editor().textView();
        return EditorCaret{view.window()->focusWidget() == &view, view.textCursor().selectionStart()};
    };
    documentViews_ = new SelectedDocumentViews(*workspace_, chat(), std::move(caret), *above, *content_, *below, this);
    return pane;
}

}  // namespace agendo::ui
