#include "editor/markdown_text_view.h"

#include "editor/editor_controller.h"
#include "editor/line_number_ruler.h"

#include <QKeyEvent>
#include <QMimeData>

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
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
}

void MarkdownTextView::announce(std::optional<QString> replacement)
{
    QTextCursor cursor = textCursor();
    qsizetype start = cursor.selectionStart();
    controller_.willChangeText({start, cursor.selectionEnd() - start}, std::move(replacement));
}

void MarkdownTextView::keyPressEvent(QKeyEvent* event)
{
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
