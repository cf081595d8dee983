/*
 * Turns the workspace's open documents into a row of tab widgets and sends clicks, closes and menu
 * choices back to the workspace. Control runs in a circle: a tab or menu entry calls the
 * workspace, its signals reach rebuild(), and that replaces the whole row with new tabs. Between
 * rebuilds a tab follows its document by itself, with document signals and hover events both
 * ending in refresh(). Layout and resize events end in fitStrip(), which decides on the overflow
 * button and scrolls to the selected tab.
 */
#include "views/content/tab_bar_view.h"

#include "icons/symbol_icons.h"
#include "kit/desktop_hooks.h"
#include "kit/divider.h"
#include "kit/eliding_label.h"
#include "kit/palette_roles.h"
#include "kit/view_texts.h"
#include "model/document.h"
#include "model/workspace.h"
#include "views/item/item_menus.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace agendo::ui {
namespace {

// Also the side of the square all-tabs button.
constexpr int barHeight = 30;
// The close button and the mark's widget share this width, so swapping one for the other leaves
// the title where it is.
constexpr int slotWidth = 14;
constexpr int markSize = 7;

// As wide as the slot but only as tall as the dot: the slot's layout centres it vertically,
// paintEvent() horizontally.
class UnsavedMark : public QWidget {
public:
    explicit UnsavedMark(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(slotWidth, markSize);
        setAccessibleName(QStringLiteral("Unsaved changes"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteColor(PaletteRole::secondary, palette()));
        // Dividing by 2.0 keeps the half pixel: (14 - 7) / 2.0 puts the dot's left edge at 3.5.
        painter.drawEllipse(QRectF((width() - markSize) / 2.0, 0, markSize, markSize));
    }
};

}  // namespace

// The entries hold a reference to the workspace, which must outlive them, but only the id of each
// document, so an entry left over from a closed document has no dangling pointer.
QList<MenuEntry> allTabsMenu(Workspace& workspace)
{
    QList<MenuEntry> menu;
    const std::optional<QUuid> selectedID = workspace.selectedID();
    for (Document* document : workspace.tabs()) {
        // With nothing selected, selectedID is empty and equals no id, so no entry is checked.
        menu.append({MenuEntry::Kind::action, document->displayName(), true, document->id() == selectedID,
                      [&workspace, id = document->id()] { workspace.setSelectedID(id); }, {}});
    }
    return menu;
}

QList<MenuEntry> tabMenu(Workspace& workspace, Document& document, const ExportPdf& exportPdf)
{
    // The menu may outlive the document; this pointer turns null when the document is deleted, and
    // the actions test it first.
    QPointer<Document> self(&document);
    QList<MenuEntry> menu{
        {MenuEntry::Kind::action, QStringLiteral("Close Tab"), true, {}, [&workspace, self] {
             if (self) workspace.close(*self);
         }, {}},
        {MenuEntry::Kind::action, QStringLiteral("Close Other Tabs"), true, {}, [&workspace, self] {
             // Collected before closing begins, because each close changes the workspace's list of
             // tabs. The guarded pointers skip a document that went away in the meantime.
             QList<QPointer<Document>> others;
             for (Document* tab : workspace.tabs())
                 if (tab != self) others.append(tab);
             // A failed save keeps its tab selected and the command goes on.
             for (const QPointer<Document>& other : others)
                 if (other) workspace.close(*other);
         }, {}},
    };
    // A pending new file gets the two close entries and nothing that works on a path.
    if (document.isPendingNewFile()) return menu;
    // Copied out so that the entries below need no document when they run. Export and copy take
    // path, relative to the repo; the file manager needs the location on disk.
    const QString path = document.path();
    const QString file = document.filePath();
    menu.append(MenuEntry::divider());
    menu.append(exportPdfEntry(exportPdf, path));
    menu.append({MenuEntry::Kind::action, revealInFileManagerTitle, true, {}, [file] { desktopHooks().reveal({file}); }, {}});
    menu.append({MenuEntry::Kind::action, QStringLiteral("Copy Path"), true, {}, [path] { desktopHooks().copyText(path); }, {}});
    return menu;
}

// Whether the tab is selected is fixed for its life, so the title's weight is set once here.
// Everything that follows the document is left to refresh(), called last, when the child widgets
// exist.
TabItemView::TabItemView(Workspace& workspace, Document& document, bool selected, ExportPdf exportPdf,
                         QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      document_(&document),
      exportPdf_(std::move(exportPdf)),
      selected_(selected),
      unsavedMark_(new UnsavedMark(this)),
      close_(new QToolButton(this)),
      title_(new ElidingLabel(Qt::ElideRight, this))
{
    setObjectName(QStringLiteral("tab:") + document.path());
    setFixedHeight(barHeight);
    // The least width decides when the strip overflows: 15 tabs need at least 15 * 90 = 1350
    // pixels, so a bar of 1080 shows the all-tabs button.
    setMinimumWidth(90);
    setMaximumWidth(220);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    auto* slotBox = new QWidget(this);
    slotBox->setFixedWidth(slotWidth);
    auto* slotLayout = new QHBoxLayout(slotBox);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(unsavedMark_, 0, Qt::AlignCenter);
    slotLayout->addWidget(close_, 0, Qt::AlignCenter);
    close_->setAutoRaise(true);
    close_->setIcon(symbolIcon(QStringLiteral("xmark")));
    close_->setIconSize(QSize(9, 9));
    close_->setFixedSize(slotWidth, slotWidth);
    close_->setToolTip(QStringLiteral("Close Tab"));
    close_->setAccessibleName(QStringLiteral("Close Tab"));
    QSizePolicy keep = close_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    close_->setSizePolicy(keep);
    row->addWidget(slotBox);
    QFont font = title_->font();
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    title_->setFont(font);
    row->addWidget(title_, 1);
    // Closing changes the tabs and so can make the bar discard this tab while its button is still
    // handling the click; rebuild() therefore defers the deletion.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (document_) workspace_.close(*document_);
    });
    // One slot serves all five signals, since refresh() works everything out anew from the
    // document.
    connect(&document, &Document::dirtyChanged, this, &TabItemView::refresh);
    connect(&document, &Document::titleChanged, this, &TabItemView::refresh);
    connect(&document, &Document::infoChanged, this, &TabItemView::refresh);
    connect(&document, &Document::fileGoneChanged, this, &TabItemView::refresh);
    connect(&document, &Document::saveFailureChanged, this, &TabItemView::refresh);
    refresh();
}

// Asks isHidden() and not isVisible(), which would be false for both widgets as long as the tab
// itself isn't on screen.
TabItemView::Slot TabItemView::slot() const
{
    if (!unsavedMark_->isHidden()) return Slot::unsavedMark;
    return close_->isHidden() ? Slot::empty : Slot::closeButton;
}

// Can run at any time and as often as needed; once the document is gone the tab keeps its last
// look.
void TabItemView::refresh()
{
    if (!document_) return;
    // Hovering takes the mark away to make room for the close button. A selected tab with unsaved
    // changes shows the mark until then; a clean one that is neither hovered nor selected shows
    // neither.
    const bool mark = document_->isDirty() && !hovering_;
    unsavedMark_->setVisible(mark);
    close_->setVisible(!mark && (hovering_ || selected_));
    const QString name = document_->displayName();
    title_->setText(name);
    // Struck through, as a missing attachment is.
    QFont font = title_->font();
    // Starting from the title's present font keeps the size and weight set in the constructor.
    font.setStrikeOut(document_->fileGone());
    title_->setFont(font);
    // Red while its last save failed, until it is written.
    QPalette colours;
    if (document_->saveFailure()) colours.setColor(QPalette::WindowText, paletteColor(PaletteRole::red, palette()));
    // When no save has failed this palette sets no colour, which clears an earlier red and lets
    // the title inherit its colour again.
    title_->setPalette(colours);
    QString described =
        document_->fileGone() ? QStringLiteral("%1 (moved or deleted outside Agendo Scoutry)").arg(name) : name;
    // Both remarks can apply at once, the missing file first and the failure after it.
    if (const std::optional<QString>& failure = document_->saveFailure()) described += QStringLiteral(" (%1)").arg(*failure);
    setToolTip(described);
    // Strike-through and red say nothing to a screen reader, so it gets the tooltip's words.
    setAccessibleName(described);
}

void TabItemView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Set before refresh(), which reads it.
    hovering_ = true;
    refresh();
}

void TabItemView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hovering_ = false;
    refresh();
}

void TabItemView::mousePressEvent(QMouseEvent* event)
{
    // Selecting can lead to rebuild(), which drops this very tab; its deferred deletion keeps the
    // object alive for the base call below. Other buttons leave the selection alone.
    if (event->button() == Qt::LeftButton && document_) workspace_.setSelectedID(document_->id());
    QWidget::mousePressEvent(event);
}

void TabItemView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!document_) return;
    // Has no parent, so a tab deleted while the menu is open doesn't delete this stack object with
    // it.
    QMenu menu;
    addEntries(menu, tabMenu(workspace_, *document_, exportPdf_));
    menu.exec(event->globalPos());
}

void TabItemView::paintEvent(QPaintEvent*)
{
    // Unselected tabs paint nothing and let the strip's background through.
    if (!selected_) return;
    QPainter(this).fillRect(rect(), paletteColor(PaletteRole::textBackground, palette()));
}

TabBarView::TabBarView(Workspace& workspace, ExportPdf exportPdf, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      exportPdf_(std::move(exportPdf)),
      scroll_(new QScrollArea(this)),
      strip_(new QWidget),
      allTabs_(new QToolButton(this))
{
    setObjectName(QStringLiteral("tabBar"));
    setAccessibleName(QStringLiteral("Open documents"));
    setFixedHeight(barHeight);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip follows the viewport's width but not below its own minimum; from there on it
    // scrolls.
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Window);
    // The keyboard stops at the tabs' buttons, not at the strip that holds them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // This stretch stays the last item and pushes the tabs to the left. rebuild() counts on it.
    row->addStretch(1);
    // The scroll area takes ownership of the strip, which was created without a parent.
    scroll_->setWidget(strip_);
    allTabs_->setAutoRaise(true);
    allTabs_->setIcon(symbolIcon(QStringLiteral("chevron.down")));
    allTabs_->setFixedSize(barHeight, barHeight);
    allTabs_->setToolTip(QStringLiteral("All Tabs"));
    allTabs_->setAccessibleName(QStringLiteral("All Tabs"));
    allTabs_->setPopupMode(QToolButton::InstantPopup);
    allTabs_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(allTabs_);
    // Filled on each opening, so the list needs no update when tabs change.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        addEntries(*menu, allTabsMenu(workspace_));
    });
    allTabs_->setMenu(menu);
    allTabs_->hide();
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(scroll_, 1);
    bar->addWidget(allTabs_);
    // Each placement of the tabs, and each change of the room they have, brings the selected one into view.
    strip_->installEventFilter(this);
    // The filter installed last runs first, so wheel events come here before the scroll area
    // handles them.
    scroll_->viewport()->installEventFilter(this);
    // The strip's scroll range follows those changes only after the filters saw them: a tab
    // brought into view before that was stopped short by the old range.
    connect(scroll_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (selected_) scroll_->ensureWidgetVisible(selected_, 0, 0);
    });
    connect(&workspace, &Workspace::tabsChanged, this, &TabBarView::rebuild);
    // A tab can't change its selected state, so a new selection needs new tabs just as a new list
    // does.
    connect(&workspace, &Workspace::selectedDocumentChanged, this, &TabBarView::rebuild);
    rebuild();
}

void TabBarView::rebuild()
{
    auto* row = static_cast<QHBoxLayout*>(strip_->layout());
    // A tab's own close button or menu may be what changed the tabs.
    while (row->count() > 1) {
        // Stops at the one item left, the stretch. A taken item belongs to the caller, its widget
        // doesn't go with it: hiding keeps the old tab from showing until its deletion comes
        // round.
        QLayoutItem* item = row->takeAt(0);
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    items_.clear();
    selected_ = nullptr;
    const std::optional<QUuid> selectedID = workspace_.selectedID();
    for (Document* document : workspace_.tabs()) {
        auto* item = new TabItemView(workspace_, *document, document->id() == selectedID, exportPdf_, strip_);
        // Inserted before the stretch: two documents give tab, line, tab, line, stretch. Placing
        // them posts a layout request, through which eventFilter() calls fitStrip().
        row->insertWidget(row->count() - 1, item);
        QFrame* line = divider(QFrame::VLine, strip_);
        line->setFixedHeight(18);
        row->insertWidget(row->count() - 1, line);
        items_.append(item);
        if (document->id() == selectedID) selected_ = item;
    }
}

// Measures against the whole bar, not the viewport, which loses 30 pixels to the button. With a
// bar of 780 and tabs needing 770, the viewport's 750 would keep a shown button in place although
// the tabs fit without it.
void TabBarView::fitStrip()
{
    // Tabs narrow to their least width before they overflow; past that the menu reaches them.
    allTabs_->setVisible(strip_->minimumSizeHint().width() > width());
    if (selected_) scroll_->ensureWidgetVisible(selected_, 0, 0);
}

bool TabBarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        // The strip only scrolls sideways: an ordinary wheel moves it too.
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        QScrollBar* bar = scroll_->horizontalScrollBar();
        // Halves the wheel's angle: a notch down of -120 moves the strip 60 pixels to the right.
        // Sideways movement wins over vertical, and setValue() keeps the result within the range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        // Consumed here, or the scroll area would act on the same wheel event again.
        return true;
    }
    // The strip's layout has placed the tabs by the time its filters see these.
    const bool placed = watched == strip_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize);
    if (placed || (watched == scroll_->viewport() && event->type() == QEvent::Resize)) fitStrip();
    return QWidget::eventFilter(watched, event);
}

void TabBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitStrip();
}

}  // namespace agendo::ui
