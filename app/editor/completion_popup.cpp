/*
 * Shows the completion items in a frame laid over the editor's window and turns keys and clicks
 * into a choice. Opening stores the kind and the anchor; refresh then reads the query from the
 * document, fills the model and lets present place the frame. Keys arrive through the view's
 * keyOfferedFirst hook and reach handle, which moves the row, confirms or hides. The frame and
 * list are built lazily and can vanish with their window, while the model belongs to the popup and
 * outlives them.
 */
#include "editor/completion_popup.h"

#include "editor/completion_row_delegate.h"
#include "editor/markdown_text_view.h"
#include "kit/overlay_room.h"

#include <scrivlet/slash_commands.h>

#include <QAbstractListModel>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace agendo::ui {

namespace {

constexpr int popupWidth = 300;
constexpr int maxHeight = 300;
// Used both in the height formula and in the layout's margins, so that the rows fit exactly
// without a scroll bar.
constexpr int margin = 4;

// The bordered background the list sits on. It paints every pixel, so the text under it is not
// painted again with each keystroke: with rounded corners a repaint of the list cost 0.86 ms in
// a 1 MB document instead of 0.45 ms in an empty one.
class PopupFrame : public QFrame {
public:
    // With this attribute Qt does not erase the background first, so paintEvent has to fill the
    // whole rectangle.
    explicit PopupFrame(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline is drawn one pixel wider and taller than its rectangle; without the
        // adjustment the right and bottom edges would be cut off.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

class CompletionModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<CompletionItem>& items() const { return items_; }
    void setItems(std::vector<CompletionItem> items)
    {
        // The reset clears the list's current index, which is why present selects row 0 again.
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(items_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(items_.size())) return {};
        const CompletionItem& item = items_[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return item.title;
        case Qt::AccessibleDescriptionRole:
        case CompletionRowDelegate::subtitleRole:
            return item.subtitle;
        case CompletionRowDelegate::symbolRole:
            return item.symbol;
        default:
            return {};
        }
    }

private:
    std::vector<CompletionItem> items_;
};

// Three rows give 26 × 3 + 8 = 86 px. For a character at top 500 with height 18, y is 522; in a
// room ending at 600 the list would reach 608, so it moves up to 500 - 4 - 86 = 410.
QRect completionPopupGeometry(QRect character, int rows, QRect room)
{
    const int width = std::min(popupWidth, room.width());
    const int height = std::min({CompletionRowDelegate::rowHeight * rows + 2 * margin, maxHeight, room.height()});
    int x = character.left() - 8;
    int y = character.top() + character.height() + 4;
    if (y + height > room.top() + room.height()) y = character.top() - 4 - height;
    // The size was already limited to the room, so clamping the corner is enough to keep the whole
    // list inside.
    x = std::clamp(x, room.left(), room.left() + std::max(room.width() - width, 0));
    y = std::clamp(y, room.top(), room.top() + std::max(room.height() - height, 0));
    return {x, y, width, height};
}

CompletionPopup::CompletionPopup(MarkdownTextView& view) : view_(&view), model_(new CompletionModel(this))
{
    view_->keyOfferedFirst = [this](QKeyEvent& event) { return handleKey(event); };
    connect(view_, &QPlainTextEdit::cursorPositionChanged, this, &CompletionPopup::selectionChanged);
    // A hidden editor (another tab shown) leaves nothing for the list to point at.
    view_->installEventFilter(this);
}

CompletionPopup::~CompletionPopup()
{
    // The view may already be gone. If it is not, its hook must be cleared, because the lambda
    // holds this popup.
    if (view_) view_->keyOfferedFirst = nullptr;
    // The frame is a child of the window, not of this object, so it would otherwise stay behind.
    // If the window was destroyed first, the pointer is null.
    delete frame_.data();
}

bool CompletionPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide) hide();
    // The event is only observed, and the view still receives it.
    return QObject::eventFilter(watched, event);
}

void CompletionPopup::openSlash(qsizetype anchor)
{
    kind_ = CompletionKind::slash;
    anchor_ = anchor;
    refresh();
}

void CompletionPopup::openLanguages(qsizetype anchor)
{
    kind_ = CompletionKind::language;
    anchor_ = anchor;
    refresh();
}

std::optional<QString> CompletionPopup::query() const
{
    if (!view_) return std::nullopt;
    // With text selected, the query ends where the selection starts.
    return completionQuery(*view_->document(), kind_, anchor_, view_->textCursor().selectionStart());
}

void CompletionPopup::refresh()
{
    std::optional<QString> typed = query();
    if (!typed) {
        hide();
        return;
    }
    std::vector<CompletionItem> items;
    if (kind_ == CompletionKind::slash) {
        bool onFirstLine = view_->document()->findBlock(int(anchor_)).blockNumber() == 0;
        items = slashItems(*typed, onFirstLine);
    } else {
        items = languageItems(*typed);
    }
    // Only slash commands can come to this, since the language list holds at least "No language".
    if (items.empty()) {
        hide();
        return;
    }
    model_->setItems(std::move(items));
    present();
}

void CompletionPopup::present()
{
    if (!view_->isVisible()) {
        hide();
        return;
    }
    QWidget* window = view_->window();
    // If the view was moved to another window, the old frame has the wrong parent and is built
    // anew.
    if (!frame_ || frame_->parentWidget() != window) build(window);
    selectRow(0);
    QTextCursor anchorCursor(view_->document());
    // The cursor needs a position inside the document; the last valid one is characterCount() - 1.
    anchorCursor.setPosition(int(std::clamp<qsizetype>(anchor_, 0, view_->document()->characterCount() - 1)));
    QRect character = view_->cursorRect(anchorCursor);
    // cursorRect answers in viewport coordinates, but the frame is placed in those of the window.
    character.moveTopLeft(view_->viewport()->mapTo(window, character.topLeft()));
    // Within the editor's pane: at the editor's right edge the list stays off the panel beside it.
    frame_->setGeometry(completionPopupGeometry(character, int(model_->items().size()), overlayRoom(*view_)));
    frame_->show();
    frame_->raise();
}

void CompletionPopup::build(QWidget* window)
{
    // Deletes the old list with it and clears both guarded pointers; the model has another parent
    // and is attached to the new list below.
    delete frame_.data();
    frame_ = new PopupFrame(window);
    frame_->setAttribute(Qt::WA_ShowWithoutActivating);
    // Neither the frame nor the list accepts the focus, so a click on a row leaves the keyboard
    // with the text view.
    frame_->setFocusPolicy(Qt::NoFocus);
    frame_->hide();
    list_ = new QListView(frame_);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new CompletionRowDelegate(list_));
    list_->setModel(model_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        selectRow(index.row());
        confirm();
    });
    auto* layout = new QVBoxLayout(frame_);
    // One pixel for the border on each side.
    layout->setContentsMargins(1, margin, 1, margin);
    layout->addWidget(list_);
}

void CompletionPopup::selectRow(int row)
{
    if (!list_) return;
    QModelIndex index = model_->index(row, 0);
    list_->setCurrentIndex(index);
    list_->scrollTo(index);
}

void CompletionPopup::selectionChanged()
{
    if (isVisible() && !query()) hide();
}

std::optional<CompletionPopup::Command> CompletionPopup::commandFor(const QKeyEvent& event)
{
    // Tested before the modifiers, so Escape closes the list with any of them held.
    if (event.key() == Qt::Key_Escape) return Command::cancel;
    // With a modifier the keys keep their meaning: Shift-Down selects, Ctrl-Return toggles a task.
    if (event.modifiers() & ~Qt::KeypadModifier) return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Up: return Command::moveUp;
    case Qt::Key_Down: return Command::moveDown;
    case Qt::Key_Return: case Qt::Key_Enter: return Command::insertNewline;
    case Qt::Key_Tab: return Command::insertTab;
    default: return std::nullopt;
    }
}

bool CompletionPopup::handleKey(const QKeyEvent& event)
{
    std::optional<Command> command = commandFor(event);
    return command && handle(*command);
}

bool CompletionPopup::handle(Command command)
{
    // While the list is hidden the key is refused, and the text view handles it as usual.
    if (!isVisible()) return false;
    const int last = int(model_->items().size()) - 1;
    switch (command) {
    case Command::moveUp:
    case Command::moveDown:
        // The selection stops at both ends instead of wrapping. With no row selected (-1), either
        // direction lands on row 0.
        selectRow(std::clamp(selectedRow() + (command == Command::moveDown ? 1 : -1), 0, last));
        break;
    case Command::insertNewline:
    case Command::insertTab:
        confirm();
        break;
    case Command::cancel:
        hide();
        break;
    }
    return true;
}

void CompletionPopup::confirm()
{
    int row = selectedRow();
    if (row < 0 || row >= int(model_->items().size())) {
        hide();
        return;
    }
    // Copied, because hide empties the model before the item is reported.
    const CompletionItem item = model_->items()[std::size_t(row)];
    const qsizetype caret = view_->textCursor().selectionStart();
    hide();
    // Sent after hiding, so a receiver may open the list again at once, as for a fence's language.
    // With a slash at 10 and the caret at 14, the range is {10, 4}: the slash and three letters.
    emit chosen(kind_, item, {anchor_, std::max<qsizetype>(caret - anchor_, 0)});
}

void CompletionPopup::hide()
{
    if (frame_) frame_->hide();
    // Assistive tools would still list the rows of the hidden list as showing.
    if (!model_->items().empty()) model_->setItems({});
}

bool CompletionPopup::isVisible() const
{
    return frame_ && frame_->isVisible();
}

const std::vector<CompletionItem>& CompletionPopup::items() const
{
    return model_->items();
}

int CompletionPopup::selectedRow() const
{
    if (!list_ || !list_->currentIndex().isValid()) return -1;
    return list_->currentIndex().row();
}

}  // namespace agendo::ui
