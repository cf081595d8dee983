#include "editor/markdown_text_view.h"

#include "editor/completion_popup.h"
#include "editor/editor_controller.h"
#include "editor/editor_media.h"
#include "editor/image_hover_preview.h"
#include "editor/line_number_ruler.h"
#include "editor/markdown_document_layout.h"
#include "editor/slash_trigger.h"
#include "editor/table_assist.h"
#include "bridge/main_thread.h"
#include "model/document_text.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>
#include <QThreadPool>

namespace agendo::ui {

namespace {

constexpr Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                                   Qt::MetaModifier;

bool editsAtCaret(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) return true;
    return !event.text().isEmpty() && event.text().at(0).isPrint();
}

// Shift turns the digit and punctuation keys into symbols, while the key table names the keys.
Qt::Key unshifted(int key)
{
    switch (key) {
    case Qt::Key_Asterisk: return Qt::Key_8;
    case Qt::Key_Ampersand: return Qt::Key_7;
    case Qt::Key_ParenLeft: return Qt::Key_9;
    case Qt::Key_Greater: return Qt::Key_Period;
    case Qt::Key_Underscore: return Qt::Key_Minus;
    case Qt::Key_Enter: return Qt::Key_Return;
    default: return Qt::Key(key);
    }
}

}  // namespace

MarkdownTextView::MarkdownTextView(EditorController& controller, QTextDocument* shared)
    : controller_(controller), hover_(new ImageHoverPreview(viewport())), shared_(shared)
{
    // The document takes our layout; setting the document (again) points the view at it.
    // That measures the text at the viewport's width, which is made up while the view is unshown:
    // measured at width 0 the text stays unwrapped until the first real size, as with the view's
    // own layout (which also keeps the layout's widest-line bookkeeping from rescanning every line
    // later). The viewport keeps its size, or the scroll bars are placed for an empty one.
    // A shared document holds its text already: the layout is set up whole before it takes it in.
    QTextDocument* shown = shared ? shared : document();
    QSize viewportSize = viewport()->size();
    viewport()->resize(0, 0);
    layout_ = new MarkdownDocumentLayout(shown);
    layout_->setPaintDevice(viewport());
    layout_->setWrapViewport(viewport());
    layout_->setRowsNeeded([this](const QTextBlock& block) -> std::optional<MarkdownDocumentLayout::RowsNeeded> {
        if (!isVisible()) return std::nullopt;
        MarkdownDocumentLayout::RowsNeeded needed;
        needed.height = viewport()->height();
        // The plain view scrolls by rows: the scroll value is the row at the top.
        if (block == firstVisibleBlock()) needed.firstRow = verticalScrollBar()->value() - block.firstLineNumber();
        const QTextCursor caret = textCursor();
        for (int at : {caret.position(), caret.anchor()})
            if (block.contains(at)) needed.positions.push_back(at - block.position());
        return needed;
    });
    shown->setDocumentLayout(layout_);
    setDocument(shown);
    viewport()->resize(viewportSize);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    viewport()->setMouseTracking(true);
    connect(this, &QPlainTextEdit::textChanged, this, &MarkdownTextView::closeImageHover);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0) emit scrolled();
    });
}

MarkdownTextView::~MarkdownTextView()
{
    QTextDocument* shown = shared_;
    if (!shown) return;
    // A shared document stays with its owner: the view lets go of it and takes our layout back,
    // which paints for this view only. The next layout is made when someone shows it again.
    setDocument(nullptr);
    shown->setDocumentLayout(nullptr);
}

std::optional<FormatCommand> MarkdownTextView::formatCommandFor(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & commandModifiers;
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier))) return std::nullopt;
    const QKeyCombination pressed(modifiers, unshifted(event.key()));
    for (FormatCommand command : FormatCommands::all()) {
        const QKeySequence key = FormatCommands::shortcut(command);
        if (!key.isEmpty() && key[0] == pressed) return command;
    }
    return std::nullopt;
}

bool MarkdownTextView::event(QEvent* event)
{
    // Shown again, the view measures the whole document.
    if (event->type() == QEvent::Show) layout_->completeRows();
    // The editor's own keys, and those the completion list takes, win over the window's shortcuts
    // while it has the focus.
    if (event->type() == QEvent::ShortcutOverride &&
        (formatCommandFor(*static_cast<QKeyEvent*>(event)) ||
         controller_.completion().takesKey(*static_cast<QKeyEvent*>(event)))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

bool MarkdownTextView::handleMarkdownKey(QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & commandModifiers;
    if (event.key() == Qt::Key_Escape && !modifiers) {
        closeImageHover();
        return controller_.cancelOperation();
    }
    if (isReadOnly()) return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::ShiftModifier) {
            // A plain line break, where the base class would put a line separator into the file.
            QTextCursor cursor = textCursor();
            cursor.insertText(QStringLiteral("\n"));
            setTextCursor(cursor);
            return true;
        }
        return !modifiers && controller_.insertNewline();
    case Qt::Key_Tab:
        return !modifiers && controller_.insertTab();
    case Qt::Key_Backtab:
        controller_.insertBacktab();
        return true;
    case Qt::Key_Space:
        return !modifiers && event.text() == u" " && controller_.tables().expandTableShortcut();
    default:
        return !(modifiers & ~Qt::ShiftModifier) && controller_.autoPair(event.text());
    }
}

void MarkdownTextView::keyPressEvent(QKeyEvent* event)
{
    // Keys that move by rows or pages, select or run commands may reach rows out of sight; typing
    // and deleting at the caret only need the rows an edit lays out anyway.
    if (!editsAtCaret(*event)) layout_->completeRows();
    if (keyOfferedFirst && keyOfferedFirst(*event)) return;
    if (event->key() == Qt::Key_Control) updateLinkCursor(true);
    if (std::optional<FormatCommand> command = formatCommandFor(*event)) {
        controller_.perform(*command);
        return;
    }
    if (handleMarkdownKey(*event)) return;
    const bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    QPlainTextEdit::keyPressEvent(event);
    if (plainKey && !isReadOnly() && event->text() == u"/") {
        qsizetype slash = textCursor().position() - 1;
        if (slashOpensPopup(controller_, slash)) controller_.completion().openSlash(slash);
    }
}

void MarkdownTextView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) updateLinkCursor(false);
    QPlainTextEdit::keyReleaseEvent(event);
}

std::optional<qsizetype> MarkdownTextView::todoBoxIndex(QPoint point) const
{
    const qsizetype index = cursorForPosition(point).position();
    const qsizetype length = document()->characterCount() - 1;
    for (qsizetype candidate : {index - 1, index}) {
        if (candidate < 0 || candidate >= length) continue;
        QTextCursor at(document());
        at.setPosition(int(candidate));
        const QRect left = cursorRect(at);
        at.setPosition(int(candidate + 1));
        const QRect right = cursorRect(at);
        // The character's frame: from its caret to the next one on the same row.
        const int width = right.top() == left.top() ? std::max(right.left() - left.left(), 1) : 1;
        if (QRect(left.left(), left.top(), width, left.height()).adjusted(-1, -1, 1, 1).contains(point))
            return candidate;
    }
    return std::nullopt;
}

void MarkdownTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (clickOfferedFirst && clickOfferedFirst(event->position())) return;
        const QPoint point = event->position().toPoint();
        const Qt::KeyboardModifiers modifiers = event->modifiers() & commandModifiers;
        if (modifiers & Qt::ControlModifier) {
            if (controller_.openLink(cursorForPosition(point).position())) return;
        } else if (!modifiers) {
            std::optional<qsizetype> box = todoBoxIndex(point);
            if (box && controller_.handleTodoClick(*box)) return;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void MarkdownTextView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    noteCaretSeen();
    if (!paintAfterText) return;
    QPainter painter(viewport());
    paintAfterText(painter, event->rect());
}

void MarkdownTextView::mouseMoveEvent(QMouseEvent* event)
{
    // Selecting by dragging may go past the rows on screen.
    if (event->buttons() != Qt::NoButton) layout_->completeRows();
    QPlainTextEdit::mouseMoveEvent(event);
    updateLinkCursor(event->modifiers() & Qt::ControlModifier);
    armImageHover(event->position().toPoint());
}

void MarkdownTextView::updateLinkCursor(bool controlHeld)
{
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const bool overLink = controlHeld && isActiveWindow() && viewport()->rect().contains(point) &&
                          controller_.link(cursorForPosition(point).position());
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void MarkdownTextView::armImageHover(QPoint point)
{
    if (!hoverWork_) {
        hoverWork_ = controller_.clock().createTimer([this] { showImageHover(); });
        hoverClose_ = controller_.clock().createTimer([this] { closeImageHover(); });
    }
    hoverPoint_ = point;
    ++hoverGeneration_;
    hoverWork_->start(hoverDelay);
}

void MarkdownTextView::showImageHover()
{
    std::optional<EditorController::ImageRef> image;
    if (controller_.showsImageHover()) image = controller_.imageReference(cursorForPosition(hoverPoint_).position());
    if (!image || !image->file) {
        closeImageHover();
        return;
    }
    if (hover_->isVisible()) return;
    // Decoding an image is no work for the main thread.
    const quint64 generation = ++hoverGeneration_;
    QPointer<MarkdownTextView> view = this;
    QThreadPool::globalInstance()->start([view, generation, file = *image->file, alt = image->alt, at = hoverPoint_] {
        QImage loaded = ImageHoverPreview::load(file);
        postToMainThread(view, [generation, loaded = std::move(loaded), alt, at](MarkdownTextView& target) {
            if (target.hoverGeneration_ != generation) return;
            if (loaded.isNull()) {
                target.closeImageHover();
                return;
            }
            target.hover_->showImage(loaded, at, alt);
            target.hoverClose_->start(hoverDuration);
        });
    });
}

void MarkdownTextView::closeImageHover()
{
    ++hoverGeneration_;
    if (hoverWork_) {
        hoverWork_->stop();
        hoverClose_->stop();
    }
    hover_->hide();
}

QMimeData* MarkdownTextView::createMimeDataFromSelection() const
{
    // The base class hands on the text as a fragment spells it, no-break spaces and line
    // separators made plain: moved text would come back changed.
    auto* data = new QMimeData;
    data->setText(savedFormOfSelection(textCursor()));
    return data;
}

void MarkdownTextView::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || (!droppingText_ && controller_.media().handlePaste(*source))) return;
    // The text as it is given: the base class would render Markdown offered first (its markers
    // lost) and fails on an offer of no kind at all, as an empty clipboard makes.
    pasteText(source->text());
}

void MarkdownTextView::pasteText(const QString& text)
{
    if (isReadOnly() || text.isEmpty()) return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool MarkdownTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return (!isReadOnly() && ImageInput::canRead(*source)) || QPlainTextEdit::canInsertFromMimeData(source);
}

bool MarkdownTextView::acceptsImageDrag(const QMimeData& source) const
{
    return !localFileUrls(source).isEmpty() || (!isReadOnly() && ImageInput::canRead(source));
}

void MarkdownTextView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsImageDrag(*event->mimeData())) return QPlainTextEdit::dragEnterEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MarkdownTextView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsImageDrag(*event->mimeData())) return QPlainTextEdit::dragMoveEvent(event);
    setTextCursor(cursorForPosition(event->position().toPoint()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MarkdownTextView::dropEvent(QDropEvent* event)
{
    if (acceptsImageDrag(*event->mimeData())) {
        setTextCursor(cursorForPosition(event->position().toPoint()));
        if (controller_.media().handleDrop(*event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
    }
    droppingText_ = true;
    QPlainTextEdit::dropEvent(event);
    droppingText_ = false;
}

void MarkdownTextView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) emit paletteChanged();
}

void MarkdownTextView::scrollContentsBy(int dx, int dy)
{
    // Completing a line may re-measure the document, which puts the scroll bar back on the row
    // still at the top: the scroll is then made again, over rows all in place, and a scroll to
    // the end still ends at the end.
    QScrollBar* bar = verticalScrollBar();
    const int wanted = bar->value();
    const bool toEnd = wanted == bar->maximum();
    layout_->completeRows();
    if (bar->value() != wanted || (toEnd && bar->maximum() != wanted)) {
        bar->setValue(toEnd ? bar->maximum() : wanted);
        return;
    }
    QPlainTextEdit::scrollContentsBy(dx, dy);
    noteCaretSeen();
}

void MarkdownTextView::noteCaretSeen()
{
    // The scrolls a resize makes on its way, through no room at all, are not the reader's.
    if (!resizing_) caretSeen_ = viewport()->rect().intersects(cursorRect());
}

void MarkdownTextView::resizeEvent(QResizeEvent* event)
{
    layout_->completeRows();
    // Rows wrapped anew at the new width move the caret: one the reader saw stays in sight, also
    // when the view got there hidden or through no height at all, as a switch to Split takes it.
    // The viewport has its new size already, the text its old rows.
    const int oldHeight = viewport()->height() + event->oldSize().height() - event->size().height();
    const QRect caret = cursorRect();
    const bool caretShown = event->oldSize().isValid() && caret.bottom() >= 0 && caret.top() < oldHeight;
    {
        const QScopedValueRollback<bool> resizing(resizing_, true);
        QPlainTextEdit::resizeEvent(event);
        if (caretShown || caretSeen_) ensureCursorVisible();
    }
    placeRuler();
}

std::unique_ptr<QMenu> MarkdownTextView::contextMenuAt(qsizetype index)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    addSpellingItems(*menu, index);
    QList<QAction*> items;
    if (controller_.tables().tableLocation(index))
        items.append(controller_.tables().tableMenu(menu.get(), index)->menuAction());
    if (const std::optional<EditorController::ImageRef> image = controller_.imageReference(index)) {
        const auto add = [&](const QString& title, auto action) {
            auto* item = new QAction(title, menu.get());
            connect(item, &QAction::triggered, &controller_.media(), [this, index, action] { (controller_.media().*action)(index); });
            items.append(item);
        };
        add(tr("Set Width…"), &EditorMedia::setImageWidth);
        if (image->isRemote) add(tr("Download to Images Folder"), &EditorMedia::downloadImage);
        add(tr("Remove Image"), &EditorMedia::removeImage);
    }
    if (textCursor().hasSelection()) {
        auto* convert = new QAction(tr("Convert CSV/TSV to Table"), menu.get());
        connect(convert, &QAction::triggered, &controller_.tables(), &TableAssist::convertSelectionToTable);
        items.append(convert);
    }
    if (textCursor().hasSelection()) {
        auto* ask = new QAction(tr("Ask Assistant About Selection"), menu.get());
        connect(ask, &QAction::triggered, &controller_, &EditorController::askAssistantAboutSelection);
        items.append(ask);
    }
    if (!items.isEmpty()) {
        QAction* first = menu->actions().value(0);
        menu->insertActions(first, items);
        if (first) menu->insertSeparator(first);
    }
    return menu;
}

void MarkdownTextView::addSpellingItems(QMenu& menu, qsizetype index)
{
    std::optional<EditorController::Misspelling> misspelling = controller_.misspellingAt(index);
    if (!misspelling) return;
    SpellChecker* checker = controller_.spellChecker();
    QAction* first = menu.actions().value(0);
    QList<QAction*> added;
    const QStringList guesses = checker->suggestions(misspelling->word);
    for (const QString& guess : guesses) {
        auto* action = new QAction(guess, &menu);
        connect(action, &QAction::triggered, this, [this, m = *misspelling, guess] { controller_.correctSpelling(m, guess); });
        added.append(action);
    }
    if (guesses.isEmpty()) {
        added.append(new QAction(tr("No Guesses Found"), &menu));
        added.back()->setEnabled(false);
    }
    QString word = misspelling->word;
    auto* ignore = new QAction(tr("Ignore Spelling"), &menu);
    connect(ignore, &QAction::triggered, checker, [checker, word] { checker->ignore(word); });
    auto* learn = new QAction(tr("Learn Spelling"), &menu);
    connect(learn, &QAction::triggered, checker, [checker, word] { checker->learn(word); });
    menu.insertActions(first, added);
    menu.insertSeparator(first);
    menu.insertActions(first, {ignore, learn});
    if (first) menu.insertSeparator(first);
}

void MarkdownTextView::contextMenuEvent(QContextMenuEvent* event)
{
    qsizetype index = event->reason() == QContextMenuEvent::Keyboard ? textCursor().position()
                                                                     : cursorForPosition(event->pos()).position();
    std::unique_ptr<QMenu> menu = contextMenuAt(index);
    menu->exec(event->globalPos());
}

void MarkdownTextView::setLineNumbersVisible(bool visible)
{
    if (visible && !ruler_) ruler_ = new LineNumberRuler(controller_, *this);
    if (!ruler_) return;
    ruler_->setVisible(visible);
    setViewportMargins(visible ? LineNumberRuler::thickness : 0, 0, 0, 0);
    placeRuler();
}

void MarkdownTextView::placeRuler()
{
    if (!ruler_) return;
    QRect area = contentsRect();
    ruler_->setGeometry(area.left(), area.top(), LineNumberRuler::thickness, area.height());
}

}  // namespace agendo::ui
