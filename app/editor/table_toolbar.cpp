/*
 * Builds a small bar of icon buttons for changing a table and works out where it should float
 * beside the table's text. The bar changes no table itself: buttons and menus report toolkit
 * commands through onCommand and the remaining operations through onOperation. Menus are created
 * anew for each click, so the alignment menu shows the value last given to setAlignment. The
 * placement function keeps no state and computes a rectangle from those passed in.
 */
#include "editor/table_toolbar.h"

#include "editor/rounded_frame.h"
#include "icons/symbol_icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace agendo::ui {

namespace {

using scrivlet::TableAlignment;
using scrivlet::TableCommand;
using Kind = scrivlet::TableCommand::Kind;

constexpr QSize buttonSize(24, 20);
constexpr QSize symbolSize(12, 12);
constexpr QSize gridIconSize(18, 16);

// Screen readers announce the bar as one group named "Table".
QAccessibleInterface* groupAccessible(const QString& className, QObject* object)
{
    // Qt asks with the names of base classes too, so the name is compared in full. For other
    // objects the null result lets Qt go on to its other factories.
    if (className == QLatin1String("agendo::ui::TableToolbar") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

// An 18 × 16 grid of 3 × 3 cells with one band filled, and a plus (insert) or minus (delete) badge.
QIcon gridIcon(Kind kind, const QPalette& palette)
{
    const bool deletes = kind == Kind::DeleteRow || kind == Kind::DeleteColumn;
    const QColor highlight = deletes ? QColor(0xff, 0x3b, 0x30) : palette.color(QPalette::Highlight);
    const qreal dpr = 2;
    // Twice the logical size, 36 × 32 pixels, so the icon stays sharp on dense screens; with the
    // ratio set, the drawing below still uses 18 × 16 coordinates.
    QPixmap pixmap(QSize(18, 16) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset makes one-unit lines cover whole units: with cells 4 wide, the inner
    // lines lie at 5.5 and 9.5, and the first covers 5 to 6.
    const QRectF grid(1.5, 1.5, 12, 12);
    const qreal cell = grid.width() / 3;
    QRectF band;
    // Insertions fill the outer band on the side where the new row or column goes, deletions the
    // middle one. Insert below, for example, fills from 13.5 - 4 = 9.5 down to 13.5.
    switch (kind) {
    case Kind::InsertRowAbove: band = {grid.left(), grid.top(), grid.width(), cell}; break;
    case Kind::InsertRowBelow: band = {grid.left(), grid.bottom() - cell, grid.width(), cell}; break;
    case Kind::InsertColumnLeft: band = {grid.left(), grid.top(), cell, grid.height()}; break;
    case Kind::InsertColumnRight: band = {grid.right() - cell, grid.top(), cell, grid.height()}; break;
    case Kind::DeleteRow: band = {grid.left(), grid.top() + cell, grid.width(), cell}; break;
    // Stands for DeleteColumn, the only other kind the toolbar passes in.
    default: band = {grid.left() + cell, grid.top(), cell, grid.height()}; break;
    }
    QColor fill = highlight;
    fill.setAlphaF(0.75);
    painter.fillRect(band, fill);

    QColor line = palette.color(QPalette::WindowText);
    line.setAlphaF(0.7);
    painter.setPen(QPen(line, 1));
    painter.drawRect(grid);
    for (int i = 1; i < 3; ++i) {
        painter.drawLine(QPointF(grid.left() + i * cell, grid.top()), QPointF(grid.left() + i * cell, grid.bottom()));
        painter.drawLine(QPointF(grid.left(), grid.top() + i * cell), QPointF(grid.right(), grid.top() + i * cell));
    }

    // Reaches exactly to the right and bottom edges of the icon, 11 + 7 = 18 and 9 + 7 = 16, and
    // overlaps the corner of the grid.
    const QRectF badge(11, 9, 7, 7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawEllipse(badge);
    painter.setPen(QPen(Qt::white, 1.3));
    const qreal inset = 1.8;
    painter.drawLine(QPointF(badge.left() + inset, badge.center().y()), QPointF(badge.right() - inset, badge.center().y()));
    if (!deletes)
        painter.drawLine(QPointF(badge.center().x(), badge.top() + inset), QPointF(badge.center().x(), badge.bottom() - inset));
    // Ends painting first, so that no painter is active on the pixmap when the icon copies it.
    painter.end();
    return QIcon(pixmap);
}

QString alignmentSymbol(TableAlignment alignment)
{
    switch (alignment) {
    case TableAlignment::Left: return QStringLiteral("text.alignleft");
    case TableAlignment::Center: return QStringLiteral("text.aligncenter");
    case TableAlignment::Right: return QStringLiteral("text.alignright");
    case TableAlignment::None: break;
    }
    return QStringLiteral("text.justify.leading");
}

}  // namespace

TableToolbar::TableToolbar(QWidget* parent) : QFrame(parent)
{
    // The factory is global to the process, so the static makes sure that only the first toolbar
    // installs it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(groupAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setAccessibleName(QStringLiteral("Table"));
    setCursor(Qt::ArrowCursor);
    // A click between the buttons must not reach the text below and move the caret.
    setAttribute(Qt::WA_NoMousePropagation);
    // Together with the same setting on each button, this leaves the keyboard focus in the text
    // while the bar is clicked.
    setFocusPolicy(Qt::NoFocus);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 46));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(4, 2, 4, 2);

    // Captures the command by value because the local one is gone by the time of the click.
    // onCommand is looked up at that moment, so it can be set after construction.
    const auto commandButton = [this](Kind kind, const QIcon& icon, QSize iconSize) {
        const TableCommand command(kind);
        addButton(icon, iconSize, command.sentenceTitle(), [this, command] {
            if (onCommand) onCommand(command);
        });
    };
    for (Kind kind : {Kind::InsertRowAbove, Kind::InsertRowBelow, Kind::InsertColumnLeft, Kind::InsertColumnRight})
        commandButton(kind, gridIcon(kind, palette()), gridIconSize);
    addDivider();
    for (Kind kind : {Kind::DeleteRow, Kind::DeleteColumn}) commandButton(kind, gridIcon(kind, palette()), gridIconSize);
    addDivider();
    // Passes no action, since the handler needs the returned button to place its menu under it.
    QToolButton* move = addButton(symbolIcon(QStringLiteral("arrow.up.and.down.and.arrow.left.and.right")), symbolSize,
                                  QStringLiteral("Move row or column"), {});
    connect(move, &QToolButton::clicked, this, [this, move] { popUp(move, moveMenu()); });
    alignButton_ = addButton(symbolIcon(alignmentSymbol(alignment_)), symbolSize, QStringLiteral("Column alignment"), {});
    connect(alignButton_, &QToolButton::clicked, this, [this] { popUp(alignButton_, alignmentMenu()); });
    commandButton(Kind::Format, symbolIcon(QStringLiteral("wand.and.stars")), symbolSize);
    QToolButton* more = addButton(symbolIcon(QStringLiteral("ellipsis")), symbolSize, QStringLiteral("More table actions"), {});
    connect(more, &QToolButton::clicked, this, [this, more] { popUp(more, moreMenu()); });
    // The size hint comes from the layout, so this has to follow the last button.
    resize(sizeHint());
}

// Appends to the bar, so the order of calls is the order from left to right. The layout must
// already be installed. An empty action leaves the click unconnected for the caller to handle.
QToolButton* TableToolbar::addButton(const QIcon& icon, QSize iconSize, const QString& label, std::function<void()> action)
{
    auto* button = new QToolButton(this);
    button->setIcon(icon);
    button->setIconSize(iconSize);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(buttonSize);
    button->setToolTip(label);
    button->setAccessibleName(label);
    if (action) connect(button, &QToolButton::clicked, this, std::move(action));
    layout()->addWidget(button);
    return button;
}

void TableToolbar::addDivider()
{
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedHeight(14);
    layout()->addWidget(divider);
}

void TableToolbar::setAlignment(TableAlignment alignment)
{
    // Spares loading the icon again when the caret moves within columns of the same alignment.
    if (alignment == alignment_) return;
    alignment_ = alignment;
    alignButton_->setIcon(symbolIcon(alignmentSymbol(alignment)));
}

// exec returns only once the menu has closed, and the chosen action fires before that. The menu is
// then freed here, although the toolbar is its parent, so repeated clicks do not pile up menus.
void TableToolbar::popUp(QToolButton* button, std::unique_ptr<QMenu> menu)
{
    menu->exec(button->mapToGlobal(QPoint(0, button->height() + 3)));
}

std::unique_ptr<QMenu> TableToolbar::moveMenu()
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Move row or column"), this);
    for (Kind kind : {Kind::MoveRowUp, Kind::MoveRowDown, Kind::MoveColumnLeft, Kind::MoveColumnRight}) {
        // Separates the two row moves from the two column moves.
        if (kind == Kind::MoveColumnLeft) menu->addSeparator();
        const TableCommand command(kind);
        connect(menu->addAction(command.title()), &QAction::triggered, this, [this, command] {
            if (onCommand) onCommand(command);
        });
    }
    return menu;
}

std::unique_ptr<QMenu> TableToolbar::alignmentMenu()
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Column alignment"), this);
    const std::pair<TableAlignment, const char*> entries[] = {
        {TableAlignment::Left, "Left"},
        {TableAlignment::Center, "Center"},
        {TableAlignment::Right, "Right"},
        {TableAlignment::None, "Default"},
    };
    for (const auto& [alignment, title] : entries) {
        QAction* action = menu->addAction(symbolIcon(alignmentSymbol(alignment)), QString::fromLatin1(title));
        action->setCheckable(true);
        // A pick sends only the command; the check mark and the button's icon follow when
        // setAlignment is called.
        action->setChecked(alignment == alignment_);
        connect(action, &QAction::triggered, this, [this, alignment] {
            if (onCommand) onCommand(TableCommand::align(alignment));
        });
    }
    return menu;
}

// Lists just the operations without a toolkit command, which is why they go out through
// onOperation and take their titles from TableOps.
std::unique_ptr<QMenu> TableToolbar::moreMenu()
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("More table actions"), this);
    for (TableOp op : {TableOp::edit, TableOp::sortAsc, TableOp::sortDesc, TableOp::copyCSV, TableOp::deleteTable}) {
        if (op == TableOp::deleteTable) menu->addSeparator();
        connect(menu->addAction(TableOps::title(op)), &QAction::triggered, this, [this, op] {
            if (onOperation) onOperation(op);
        });
    }
    return menu;
}

void TableToolbar::paintEvent(QPaintEvent*)
{
    paintRoundedFrame(*this, 6, palette().base());
}

// Prefers a place above the first character, then one below the last, and otherwise stays at the
// top of the visible area. The bottoms are computed as top + height because QRect::bottom() is one
// less.
QRect tableToolbarGeometry(QRect firstCharacter, QRect lastCharacter, QRect visible, QSize size)
{
    const int visibleBottom = visible.top() + visible.height();
    const int lastBottom = lastCharacter.top() + lastCharacter.height();
    // The + 1 makes the bar overlap the first line by one pixel: with the line at 100 and a height
    // of 24, the bar covers 77 to 100.
    int top = firstCharacter.top() - size.height() + 1;
    if (top < visible.top()) {
        // With 0 to 400 visible and a height of 24, a table ending at 200 gets the bar at 200, as
        // 224 still fits. One ending at 390 would need 414, so the bar goes to 2. A table ending
        // above the visible area also gets the top position, as the bar would be out of sight
        // below it.
        const bool fitsBelow = lastBottom + size.height() <= visibleBottom && lastBottom >= visible.top();
        top = fitsBelow ? lastBottom : visible.top() + 2;
    }
    int left = std::max(firstCharacter.left(), visible.left() + 4);
    // Applied last, so the right margin wins over the left one. With 600 visible from 0 and a bar
    // 300 wide, the limit is 296, and a table starting at 350 gets its bar at 296.
    left = std::min(left, visible.left() + visible.width() - size.width() - 4);
    return {QPoint(left, top), size};
}

}  // namespace agendo::ui
