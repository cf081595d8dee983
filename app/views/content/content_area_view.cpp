/*
 * Lays out the content pane as one column of slots (tab bar, item header, find bar, editor area,
 * strip, status bar) and decides which of them show. refresh() derives this from the workspace's
 * tabs and selected document, the find bar's model and the editor mode; signals, setMode and the
 * constructor call it. The editor area is a stack with one visible page: the editor host, the
 * empty state or the attachments tab. Files dropped on the pane or on a find field reach the
 * openDropped hook through dropEvent.
 */
#include "views/content/content_area_view.h"

#include "kit/divider.h"
#include "model/document.h"
#include "model/workspace.h"
#include "views/content/drop_outline.h"
#include "views/content/empty_state_view.h"
#include "views/content/load_urls.h"
#include "views/content/selected_document_views.h"
#include "views/content/status_bar_view.h"
#include "views/find/find_bar_model.h"
#include "views/find/find_bar_view.h"

#include <QDragEnterEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMimeData>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

// A slot of the column: its widgets one under the other.
QWidget* column(QWidget* parent, std::initializer_list<QWidget*> widgets = {})
{
    auto* slot = new QWidget(parent);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* widget : widgets) layout->addWidget(widget);
    return slot;
}

}  // namespace

// The initializers read hooks_ because the parameter has been moved from. Members are initialized
// in the order the class declares them, so hooks_ has to be declared before tabBar_, and each slot
// before the widget placed in it.
ContentAreaView::ContentAreaView(Workspace& workspace, AssistantModel& assistant, FindBarModel& findBar,
                                 ContentAreaHooks hooks, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      hooks_(std::move(hooks)),
      tabBarSlot_(column(this)),
      tabBar_(new TabBarView(workspace, hooks_.exportPdf, tabBarSlot_)),
      headerSlot_(column(this)),
      findBarSlot_(column(this)),
      findModel_(findBar),
      findBar_(new FindBarView(findBar, findBarSlot_)),
      editorArea_(new QWidget(this)),
      editorStack_(new QStackedLayout(editorArea_)),
      emptyState_(new EmptyStateView(workspace, editorArea_)),
      stripSlot_(column(this)),
      statusSlot_(column(this)),
      statusBar_(new StatusBarView(statusSlot_))
{
    setObjectName(QStringLiteral("contentPane"));
    editorArea_->setObjectName(QStringLiteral("editorArea"));
    setAcceptDrops(true);
    tabBarSlot_->layout()->addWidget(tabBar_);
    // The dividers live inside the slots, so that hiding a slot takes its line away too.
    tabBarSlot_->layout()->addWidget(divider(QFrame::HLine, tabBarSlot_));
    findBarSlot_->layout()->addWidget(findBar_);
    findBarSlot_->layout()->addWidget(divider(QFrame::HLine, findBarSlot_));
    statusSlot_->layout()->addWidget(divider(QFrame::HLine, statusSlot_));
    statusSlot_->layout()->addWidget(statusBar_);
    editorStack_->addWidget(hooks_.editorHost);
    editorStack_->addWidget(emptyState_);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(tabBarSlot_);
    stack->addWidget(headerSlot_);
    stack->addWidget(findBarSlot_);
    // The only part with a stretch factor: it takes the spare height while the others keep to what
    // they need.
    stack->addWidget(editorArea_, 1);
    stack->addWidget(stripSlot_);
    stack->addWidget(statusSlot_);

    // Must exist before the first refresh(), which asks it for the attachments tab. It is given
    // the slots and the stack, so those come first.
    documentViews_ = new SelectedDocumentViews(workspace, assistant, hooks_.caret, *headerSlot_, *editorStack_,
                                               *stripSlot_, this);
    connect(documentViews_, &SelectedDocumentViews::attachmentsTabChanged, this, &ContentAreaView::refresh);
    for (auto signal : {&Workspace::tabsChanged, &Workspace::selectedDocumentChanged})
        connect(&workspace, signal, this, &ContentAreaView::refresh);
    connect(&findBar, &FindBarModel::shownChanged, this, &ContentAreaView::refresh);
    outline_ = new DropOutline(this);
    // Covers the fields that exist now; one created later would need the filter installed as well.
    for (QLineEdit* field : findBar_->findChildren<QLineEdit*>()) field->installEventFilter(this);
    refresh();
}

// The find bar's fields take dragged text; dragged files go where the pane's other drops go.
bool ContentAreaView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only hides the outline; the event still goes on to the field, which has its own drag state
    // to end.
    if (type == QEvent::DragLeave) outline_->hide();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    // Enter and move events both derive from QDropEvent, so the data can be read before the three
    // types are told apart.
    auto* drag = static_cast<QDropEvent*>(event);
    // Returning false lets the field handle dragged text itself.
    if (!carriesFiles(*drag->mimeData())) return false;
    if (type == QEvent::DragEnter) dragEnterEvent(static_cast<QDragEnterEvent*>(drag));
    else if (type == QEvent::Drop) dropEvent(drag);
    else {
        // Moves over the field need accepting too, as the field never sees them and so can't do
        // it.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
    }
    return true;
}

void ContentAreaView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!carriesFiles(*event->mimeData())) return;
    // Copy is set whatever the source proposes: after a move the source may delete its files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    outline_->raise();
    outline_->show();
}

void ContentAreaView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    outline_->hide();
}

void ContentAreaView::dropEvent(QDropEvent* event)
{
    // Accepted before the files are read; the window decides what each one becomes.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    outline_->hide();
    loadURLs(*event->mimeData(), this, [this](const QList<QUrl>& urls) {
        // The hook is optional; without it the dropped files are ignored.
        if (hooks_.openDropped) hooks_.openDropped(urls);
    });
}

void ContentAreaView::refresh()
{
    const bool hasTabs = !workspace_.tabs().isEmpty();
    Document* document = workspace_.selected();
    tabBarSlot_->setVisible(hasTabs);
    findBarSlot_->setVisible(showsFindBar());
    statusSlot_->setVisible(document != nullptr);
    // The address is passed on, so statusOf must return a reference to an object that lives on,
    // not to a temporary. Without a document or a hook the bar gets null.
    statusBar_->setStatus(document && hooks_.statusOf ? &hooks_.statusOf(*document) : nullptr);
    // The order matters: without tabs the empty state wins, then the attachments tab, and
    // otherwise the editor. The page chosen must already be in the stack, or setCurrentWidget does
    // not switch to it.
    QWidget* shown = !hasTabs ? emptyState_
                     : documentViews_->attachmentsTab() ? static_cast<QWidget*>(documentViews_->attachmentsTab())
                                                         : hooks_.editorHost;
    editorStack_->setCurrentWidget(shown);
}

bool ContentAreaView::showsFindBar() const
{
    // Preview hides the bar but leaves the model's shown state alone, so the bar returns when the
    // mode changes back.
    return findModel_.isShown() && mode_ != EditorMode::preview;
}

QList<QWidget*> ContentAreaView::readingOrder() const
{
    QList<QWidget*> parts{tabBarSlot_, headerSlot_, findBarSlot_};
    // The editor area's pages lie over each other; only the one shown has stops.
    for (int i = 0; i < editorStack_->count(); ++i) {
        QWidget* page = editorStack_->widget(i);
        // The host is replaced by its own parts if the hook names them, so that each can be a
        // stop; other pages count as one.
        if (page == hooks_.editorHost && hooks_.hostParts) parts += hooks_.hostParts();
        else parts.append(page);
    }
    parts += {stripSlot_, statusSlot_};
    return parts;
}

QWidget* ContentAreaView::shownInEditorArea() const
{
    return editorStack_->currentWidget();
}

void ContentAreaView::setDiagramCount(int count)
{
    statusBar_->setDiagramCount(count);
}

void ContentAreaView::setMode(EditorMode mode)
{
    mode_ = mode;
    statusBar_->setMode(mode);
    // The find bar's visibility depends on the mode, so it has to be worked out again.
    refresh();
}

}  // namespace agendo::ui
