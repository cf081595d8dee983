/*
 * Joins a list's rows, empty overlay and context menu to the shared repo lists. Pointer events
 * enter through the rows view, which decides between star, open and reorder and calls the owning
 * widget. That widget changes the shared lists, and the model's reset then brings the new rows and
 * the overlay's state back. Opening takes a longer way: a worker looks at the disk, the main
 * thread records the answer in the model, and a timer calls the application's opener.
 */
#include "views/repos/repo_list_view.h"

#include "bridge/main_thread.h"
#include "kit/desktop_hooks.h"
#include "kit/list_overlay.h"
#include "model/app_settings.h"
#include "model/repo_lists.h"
#include "views/item/menu_entries.h"
#include "views/repos/repo_list_texts.h"
#include "views/repos/repo_opener.h"
#include "views/repos/repo_row_delegate.h"

#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace agendo::ui {

// The rows: hover shows a star, a click on the star toggles the favourite and
// a click elsewhere opens the repo; a drop among the favourites reorders them.
class RepoRowsView : public QListView {
public:
    explicit RepoRowsView(RepoListView& owner) : owner_(owner)
    {
        // Without tracking, move events come only while a button is held, and the hover star would
        // not follow the pointer.
        setMouseTracking(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Off the rows indexAt() gives an invalid index whose row is -1, which is also the model's
        // value for no hovered row.
        owner_.rows().setHoveredRow(indexAt(event->position().toPoint()).row());
        QListView::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        owner_.rows().setHoveredRow(-1);
        QListView::leaveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Remembered so that the release can tell a click from a press on one row that ends on
        // another.
        pressed_ = indexAt(event->position().toPoint());
        QListView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QListView::mouseReleaseEvent(event);
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || !index.isValid() || index != pressed_ || state() == DraggingState) return;
        const QString path = owner_.rows().path(index.row());
        // The same rule as in the delegate's paint() and helpEvent(); keep the three in step, or
        // clicks would toggle a star that is not drawn.
        const bool starShown = owner_.rows().isFavorite(path) || owner_.rows().hoveredRow() == index.row();
        if (starShown && RepoRowDelegate::starRect(visualRect(index)).contains(event->position().toPoint()))
            owner_.toggleFavorite(path);
        else
            owner_.open(path, std::nullopt, event->modifiers().testFlag(Qt::AltModifier));
    }
    void dropEvent(QDropEvent* event) override
    {
        // Only a drag that began in this very view counts; one from a second favourites list is
        // refused, as its row numbers belong to another selection.
        if (event->source() != this || owner_.rows().kind() != RepoListModel::Kind::favorites) {
            event->ignore();
            return;
        }
        const QPoint at = event->position().toPoint();
        const QModelIndex target = indexAt(at);
        // A drop below the last row appends. On a row, the half decides: with three rows, the
        // upper half of row 1 gives 1, its lower half 2, and empty space 3.
        int destination = int(owner_.rows().paths().size());
        if (target.isValid()) destination = at.y() > visualRect(target).center().y() ? target.row() + 1 : target.row();
        QList<int> moved;
        for (const QModelIndex& index : selectionModel()->selectedRows()) moved.append(index.row());
        // selectedRows() promises no order; sorting hands the rows over in list order.
        std::sort(moved.begin(), moved.end());
        // Copy, not move: the view must not remove the dragged rows itself.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        owner_.moveRows(moved, destination);
    }

private:
    RepoListView& owner_;
    QModelIndex pressed_;
};

RepoListView::RepoListView(RepoListModel::Kind kind, RepoLists& lists, const QString& currentRoot,
                           const AppSettings& settings, QWidget* parent)
    : QWidget(parent), currentRoot_(currentRoot)
{
    const bool favorites = kind == RepoListModel::Kind::favorites;
    setObjectName(favorites ? QStringLiteral("favoriteRepos") : QStringLiteral("recentRepos"));
    // Made before the rows view, whose event handlers reach the model through rows().
    model_ = new RepoListModel(kind, lists, currentRoot, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QLabel(repoListTitle(kind));
    title->setContentsMargins(10, 6, 10, 2);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(title);
    list_ = new RepoRowsView(*this);
    list_->setAccessibleName(repoListTitle(kind));
    list_->setModel(model_);
    list_->setItemDelegate(new RepoRowDelegate(*model_, settings, list_));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    if (favorites) {
        // Only favourites have an order of the user's own; recents keep the default of no
        // dragging. The drop itself is handled in RepoRowsView::dropEvent().
        list_->setDragDropMode(QAbstractItemView::InternalMove);
        list_->setDefaultDropAction(Qt::MoveAction);
    }
    column->addWidget(list_, 1);
    connect(list_, &QWidget::customContextMenuRequested, this, &RepoListView::showContextMenu);

    overlay_ = new ListOverlay(*list_);
    auto* stack = new QVBoxLayout(overlay_);
    stack->setSpacing(8);
    emptyText_ = new QLabel(emptyRepoListText(kind));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(emptyText_);
    addCurrent_ = new QPushButton(QStringLiteral("Add “%1” to Favorites").arg(QDir(currentRoot).dirName()));
    addCurrent_->setVisible(favorites);
    connect(addCurrent_, &QPushButton::clicked, this, [this] { model_->lists().addFavorite(currentRoot_); });
    stack->addWidget(addCurrent_, 0, Qt::AlignHCenter);
    // The overlay follows resets only, so a model change announced as inserted or removed rows
    // would leave it stale. The direct call below sets the first state, as the connection covers
    // later resets only.
    connect(model_, &QAbstractItemModel::modelReset, this, &RepoListView::updateOverlay);
    updateOverlay();
}

QListView& RepoListView::list() const
{
    return *list_;
}

void RepoListView::updateOverlay()
{
    overlay_->setVisible(model_->paths().isEmpty());
}

void RepoListView::open(const QString& path, std::optional<bool> newWindow, bool altHeld)
{
    // The worker gets copies and a guarded pointer, never a bare `this`, since the view may be
    // destroyed while a slow disk answers.
    QThreadPool::globalInstance()->start([self = QPointer<RepoListView>(this), path, newWindow, altHeld] {
        const bool missing = repoFolderIsMissing(path);
        postToMainThread(self, [path, newWindow, altHeld, missing](RepoListView& view) {
            // Recorded in both cases, so a row shown as missing recovers once its folder is back.
            view.model_->setMissing(path, missing);
            if (missing) {
                desktopHooks().beep();
                return;
            }
            // The click has returned long before the window changes.
            QTimer::singleShot(0, [path, newWindow, altHeld] {
                // Captures no view, so the opening goes ahead even if this list is gone by then.
                // The opener is looked up only now; if it has been cleared meanwhile, nothing
                // happens.
                if (const RepoOpener& opener = repoOpener()) opener(path, newWindow, altHeld);
            });
        });
    });
}

void RepoListView::toggleFavorite(const QString& path)
{
    RepoLists& lists = model_->lists();
    // The comparison needs the normalised form, or another spelling of a stored path would count
    // as not yet a favourite.
    if (lists.favorites().contains(RepoLists::normalize(path))) lists.removeFavorite(path);
    else lists.addFavorite(path);
}

QList<MenuEntry> RepoListView::menu(const QString& path)
{
    QPointer<RepoListView> self(this);
    // Filled by position, in the field order of RepoMenuActions. All but the first share one type,
    // so swapping two would compile and run the wrong action. Entries that need the view check the
    // guarded pointer; reveal and copy need only the path.
    RepoMenuActions actions{
        [self, path](std::optional<bool> newWindow) {
            // Alt is read when the entry is chosen, not when the menu is built.
            if (self) self->open(path, newWindow, QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier));
        },
        [self, path] {
            if (self) self->toggleFavorite(path);
        },
        [self, path] {
            if (self) self->model_->lists().removeRecent(path);
        },
        [path] { desktopHooks().reveal({path}); },
        [path] { desktopHooks().copyText(path); },
        [self] {
            if (self) self->model_->lists().clearRecents();
        },
    };
    // Whether the folder is missing comes from the last check held by the model, so building the
    // menu never waits for the disk.
    return repoRowMenu(model_->kind(), model_->isMissing(path), model_->isFavorite(path), actions);
}

void RepoListView::moveRows(const QList<int>& rows, int destination)
{
    // Recents are refused here as well, as their order is not the user's to change.
    if (model_->kind() != RepoListModel::Kind::favorites || rows.isEmpty()) return;
    QList<qsizetype> positions(rows.begin(), rows.end());
    model_->lists().moveFavorites(positions, destination);
}

void RepoListView::showContextMenu(const QPoint& position)
{
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) return;
    QMenu menu(this);
    // The entries hold the path rather than the row, so a list that changes while the menu is open
    // cannot redirect them to another repo.
    addEntries(menu, this->menu(model_->path(index.row())));
    menu.exec(list_->viewport()->mapToGlobal(position));
}

}  // namespace agendo::ui
