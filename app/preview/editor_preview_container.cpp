#include "preview/editor_preview_container.h"

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/defaults_store.h"
#include "preview/preview_controller.h"
#include "kit/desktop_hooks.h"

#include <QPlainTextEdit>
#include <QScrollBar>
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
      render_(clock, renderDelay, [this] { renderNow(); }),
      scrollThrottle_(clock.createTimer([this] { sendScroll(); }))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split_);
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(1);
    split_->installEventFilter(this);
    connect(split_, &QSplitter::splitterMoved, this, &EditorPreviewContainer::saveSplit);
    connect(&preview_, &PreviewController::taskClicked, this, &EditorPreviewContainer::toggleTask);
}

EditorPreviewContainer::~EditorPreviewContainer()
{
    // The preview's view belongs to its controller, which outlives this window's content.
    if (preview_.webView()) preview_.webView()->setParent(nullptr);
    if (QPlainTextEdit* shown = view()) shown->setParent(nullptr);
}

QPlainTextEdit* EditorPreviewContainer::view() const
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
    if (QPlainTextEdit* shown = view()) {
        textConnection_ = connect(shown, &QPlainTextEdit::textChanged, this, &EditorPreviewContainer::textChanged);
        scrollConnection_ = connect(shown->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                    &EditorPreviewContainer::editorScrolled);
    }
    place();
    if (mode_ != EditorMode::source) renderNow();
}

void EditorPreviewContainer::setMode(EditorMode mode)
{
    if (mode == mode_) return;
    mode_ = mode;
    place();
    if (mode_ != EditorMode::source) renderNow();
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
    return QWidget::eventFilter(watched, event);
}

int EditorPreviewContainer::editorTopLine() const
{
    if (!editor_) return 0;
    return editor_->textView().cursorForPosition(QPoint(0, 4)).blockNumber();
}

void EditorPreviewContainer::textChanged()
{
    if (mode_ == EditorMode::split) render_.schedule();
}

void EditorPreviewContainer::editorScrolled()
{
    if (mode_ == EditorMode::split && !scrollThrottle_->isActive()) scrollThrottle_->start(scrollSyncInterval);
}

void EditorPreviewContainer::sendScroll()
{
    if (mode_ == EditorMode::split && editor_) preview_.scrollToLine(editorTopLine());
}

void EditorPreviewContainer::renderNow()
{
    render_.cancel();
    const QString text = editor_ ? editor_->text() : QString();
    preview_.render(text, mode_ == EditorMode::split ? std::optional(editorTopLine()) : std::nullopt);
}

void EditorPreviewContainer::toggleTask(int line)
{
    // The click refers to the text last rendered: while the editor has moved on, its line may be another box.
    if (!editor_ || editor_->text() != preview_.renderedText() || !editor_->toggleTaskBoxOnLine(line)) {
        desktopHooks().beep();
        return;
    }
    renderNow();
}

}  // namespace agendo::ui
