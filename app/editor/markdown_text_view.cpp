#include "editor/markdown_text_view.h"

#include "editor/completion_popup.h"
#include "editor/editor_controller.h"
#include "editor/line_number_ruler.h"
#include "editor/markdown_document_layout.h"
#include "editor/slash_trigger.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

namespace agendo::ui {

namespace {

bool movesOnly(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
        return true;
    default:
        return event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll);
    }
}

}  // namespace

MarkdownTextView::MarkdownTextView(EditorController& controller) : controller_(controller)
{
    // The view's own document takes our layout; setting the document again points the view at it.
    // That measures the text at the viewport's width, which is made up while the view is unshown:
    // measured at width 0 the text stays unwrapped until the first real size, as with the view's
    // own layout (which also keeps the layout's widest-line bookkeeping from rescanning every line
    // later). The viewport keeps its size, or the scroll bars are placed for an empty one.
    layout_ = new MarkdownDocumentLayout(document());
    document()->setDocumentLayout(layout_);
    QSize viewportSize = viewport()->size();
    viewport()->resize(0, 0);
    setDocument(document());
    viewport()->resize(viewportSize);
    layout_->setPaintDevice(viewport());
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
}

void MarkdownTextView::announce(std::optional<QString> replacement)
{
    QTextCursor cursor = textCursor();
    qsizetype start = cursor.selectionStart();
    controller_.willChangeText({start, cursor.selectionEnd() - start}, std::move(replacement));
}

bool MarkdownTextView::event(QEvent* event)
{
    // Keys the completion list takes must not fire the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && controller_.completion().takesKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void MarkdownTextView::keyPressEvent(QKeyEvent* event)
{
    // The completion list sees every key first.
    if (controller_.completion().handleKey(*event)) return;
    bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!isReadOnly() && !movesOnly(*event)) {
        QTextCursor cursor = textCursor();
        if (plainKey && !cursor.hasSelection() && event->key() == Qt::Key_Backspace) {
            qsizetype at = cursor.position();
            qsizetype length = at >= 2 && document()->characterAt(int(at - 1)).isLowSurrogate() ? 2 : 1;
            if (at > 0) controller_.willChangeText({at - length, length}, QString());
        } else if (plainKey && !cursor.hasSelection() && event->key() == Qt::Key_Delete) {
            controller_.willChangeText({cursor.position(), 2}, QString());
        } else if (plainKey && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            announce(QStringLiteral("\n"));
        } else if (plainKey && !event->text().isEmpty() && event->text().at(0).isPrint()) {
            announce(event->text());
        } else {
            // Shortcuts (cut, paste, undo, word deletion) may change anything.
            announce(std::nullopt);
        }
    }
    QPlainTextEdit::keyPressEvent(event);
    if (plainKey && !isReadOnly() && event->text() == u"/") {
        qsizetype slash = textCursor().position() - 1;
        if (slashOpensPopup(controller_, slash)) controller_.completion().openSlash(slash);
    }
}

void MarkdownTextView::inputMethodEvent(QInputMethodEvent* event)
{
    if (!isReadOnly()) announce(std::nullopt);
    QPlainTextEdit::inputMethodEvent(event);
}

void MarkdownTextView::insertFromMimeData(const QMimeData* source)
{
    if (!isReadOnly()) announce(source->text());
    QPlainTextEdit::insertFromMimeData(source);
}

void MarkdownTextView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) emit paletteChanged();
}

void MarkdownTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    placeRuler();
}

std::unique_ptr<QMenu> MarkdownTextView::contextMenuAt(qsizetype index)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    std::optional<EditorController::Misspelling> misspelling = controller_.misspellingAt(index);
    if (!misspelling) return menu;
    SpellChecker* checker = controller_.spellChecker();
    QAction* first = menu->actions().value(0);
    QList<QAction*> added;
    const QStringList guesses = checker->suggestions(misspelling->word);
    for (const QString& guess : guesses) {
        auto* action = new QAction(guess, menu.get());
        connect(action, &QAction::triggered, this, [this, m = *misspelling, guess] { controller_.correctSpelling(m, guess); });
        added.append(action);
    }
    if (guesses.isEmpty()) {
        added.append(new QAction(tr("No Guesses Found"), menu.get()));
        added.back()->setEnabled(false);
    }
    QString word = misspelling->word;
    auto* ignore = new QAction(tr("Ignore Spelling"), menu.get());
    connect(ignore, &QAction::triggered, checker, [checker, word] { checker->ignore(word); });
    auto* learn = new QAction(tr("Learn Spelling"), menu.get());
    connect(learn, &QAction::triggered, checker, [checker, word] { checker->learn(word); });
    menu->insertActions(first, added);
    menu->insertSeparator(first);
    menu->insertActions(first, {ignore, learn});
    if (first) menu->insertSeparator(first);
    return menu;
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
