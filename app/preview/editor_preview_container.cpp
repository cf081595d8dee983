#include "preview/editor_preview_container.h"

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/defaults_store.h"
#include "preview/preview_controller.h"
#include "kit/desktop_hooks.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace agendo::ui {

EditorPreviewContainer::EditorPreviewContainer(PreviewController& preview, DefaultsStore& defaults,
                                               TimerClock& clock, QWidget* parent)
    : QWidget(parent),
      preview_(preview),
      defaults_(defaults),
      split_(new QSplitter(Qt::Horizontal, this)),
      render_(clock, renderDelay, [this] { renderNow(followedLine()); }),
      scrollThrottle_(clock.createTimer([this] { sendScroll(); }))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split_);
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(1);
    split_->installEventFilter(this);
    if (preview_.webView()) preview_.webView()->installEventFilter(this);
    connect(split_, &QSplitter::splitterMoved, this, &EditorPreviewContainer::saveSplit);
    connect(&preview_, &PreviewController::taskClicked, this, &EditorPreviewContainer::toggleTask);
}

EditorPreviewContainer::~EditorPreviewContainer()
{
    // The preview's view belongs to its controller, which outlives this window's content.
    if (preview_.webView()) preview_.webView()->setParent(nullptr);
    if (QPlainTextEdit* shown = view()) shown->setParent(nullptr);
}

MarkdownTextView* EditorPreviewContainer::view() const
{
    return editor_ ? &editor_->textView() : nullptr;
}

void EditorPreviewContainer::setEditor(EditorController* editor)
{
    if (editor == editor_) return;
    disconnect(textConnection_);
    disconnect(scrollConnection_);
    if (QPlainTextEdit* shown = view()) {
        shown->hide();
        shown->setParent(nullptr);
    }
    editor_ = editor;
    if (MarkdownTextView* shown = view()) {
        textConnection_ = connect(shown, &QPlainTextEdit::textChanged, this, &EditorPreviewContainer::textChanged);
        scrollConnection_ = connect(shown, &MarkdownTextView::scrolled, this, &EditorPreviewContainer::editorScrolled);
    }
    // Read as the editor was last shown, before it is placed at another size.
    const int line = editorPlace(mode_);
    place();
    // The preview shows the document from the place its editor holds, not where the last one was read.
    if (mode_ != EditorMode::source) renderNow(line);
}

EditorController* EditorPreviewContainer::editor() const
{
    return editor_;
}

QList<QWidget*> EditorPreviewContainer::panes() const
{
    QList<QWidget*> shown;
    for (int i = 0; i < split_->count(); ++i) shown.append(split_->widget(i));
    return shown;
}

void EditorPreviewContainer::setMode(EditorMode mode)
{
    if (mode == mode_) return;
    const EditorMode previous = mode_;
    const int line = editorPlace(mode);
    mode_ = mode;
    place();
    // Between split and preview the page is where the reader left it; the window brings the
    // editor to the preview's place when the editor comes back.
    const bool fromEditor = previous == EditorMode::source;
    if (mode_ != EditorMode::source) renderNow(fromEditor ? std::optional(line) : std::nullopt);
}

void EditorPreviewContainer::place()
{
    QWidget* web = preview_.webView();
    QPlainTextEdit* editor = view();
    const bool showEditor = editor && mode_ != EditorMode::preview;
    const bool showPreview = mode_ == EditorMode::preview || (mode_ == EditorMode::split && editor);
    if (editor && (split_->indexOf(editor) != 0 || !showEditor)) {
        editor->setParent(showEditor ? split_ : nullptr);
        if (showEditor) split_->insertWidget(0, editor);
        restoreSplit_ = true;
    }
    if (showPreview && split_->indexOf(web) < 0) {
        split_->addWidget(web);
        restoreSplit_ = true;
    } else if (!showPreview && split_->indexOf(web) >= 0) {
        web->hide();
        web->setParent(nullptr);
    }
    const int paneMinimum = mode_ == EditorMode::split ? minimumPaneWidth : 0;
    if (editor) editor->setMinimumWidth(paneMinimum);
    web->setMinimumWidth(paneMinimum);
    if (showEditor) editor->show();
    if (showPreview) web->show();
    applySavedSplit();
}

void EditorPreviewContainer::applySavedSplit()
{
    if (!restoreSplit_ || mode_ != EditorMode::split || split_->count() != 2 || split_->width() <= 0) return;
    restoreSplit_ = false;
    double fraction = defaults_.doubleValue(splitFractionKey).value_or(0);
    if (fraction <= 0.1 || fraction >= 0.9) fraction = 0.5;
    const int available = split_->width() - split_->handleWidth();
    const int first = int(fraction * available);
    split_->setSizes({first, available - first});
}

void EditorPreviewContainer::saveSplit()
{
    if (restoreSplit_ || split_->count() != 2) return;
    const QList<int> sizes = split_->sizes();
    const int available = std::max(1, sizes[0] + sizes[1]);
    defaults_.setDouble(splitFractionKey, double(sizes[0]) / available);
}

bool EditorPreviewContainer::eventFilter(QObject* watched, QEvent* event)
{
    // A split filled while it had no width gets its divider as soon as it has one.
    if (watched == split_ && event->type() == QEvent::Resize) applySavedSplit();
    // A page laid out at another width shows other lines at its top: it follows the editor again.
    if (watched == preview_.webView() && event->type() == QEvent::Resize) editorScrolled();
    return QWidget::eventFilter(watched, event);
}

int EditorPreviewContainer::editorTopLine() const
{
    if (!editor_) return 0;
    return editor_->textView().cursorForPosition(QPoint(0, 4)).blockNumber();
}

int EditorPreviewContainer::editorPlace(EditorMode shownIn) const
{
    if (!editor_ || shownIn == EditorMode::split) return editorTopLine();
    // Read alone, the document starts at the caret while the caret is on screen.
    const int top = editorTopLine();
    const QPlainTextEdit& shown = editor_->textView();
    const int bottom = shown.cursorForPosition(QPoint(0, std::max(0, shown.viewport()->height() - 1))).blockNumber();
    const int caret = shown.textCursor().blockNumber();
    return caret >= top && caret <= bottom ? caret : top;
}

void EditorPreviewContainer::textChanged()
{
    if (mode_ == EditorMode::split) render_.schedule();
}

std::optional<int> EditorPreviewContainer::followedLine() const
{
    return mode_ == EditorMode::split ? std::optional(editorTopLine()) : std::nullopt;
}

void EditorPreviewContainer::editorScrolled()
{
    if (mode_ == EditorMode::split && !scrollThrottle_->isActive()) scrollThrottle_->start(scrollSyncInterval);
}

void EditorPreviewContainer::sendScroll()
{
    if (mode_ == EditorMode::split && editor_) preview_.scrollToLine(editorTopLine());
}

void EditorPreviewContainer::renderNow(std::optional<int> line)
{
    render_.cancel();
    preview_.render(editor_ ? editor_->text() : QString(), line);
}

void EditorPreviewContainer::toggleTask(int line)
{
    // The click refers to the text last rendered: while the editor has moved on, its line may be another box.
    if (!editor_ || editor_->text() != preview_.renderedText() || !editor_->toggleTaskBoxOnLine(line)) {
        desktopHooks().beep();
        return;
    }
    renderNow(followedLine());
}

}  // namespace agendo::ui
