/*
 * Sorts Return presses into sending, breaking a line or passing the key on, and takes only plain
 * text from paste and drop.
 */
#include "assistant/composer/composer_text_edit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

namespace agendo::ui {

ComposerTextEdit::ComposerTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("composer"));
    setAccessibleName(QStringLiteral("Custom instructions"));
    setPlaceholderText(
        QStringLiteral("Type your own instruction for the assistant, or use Expand Spec below the editor\u2026"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    document()->setDocumentMargin(4);
}

void ComposerTextEdit::showText(const QString& text)
{
    // setPlainText() clears the undo history and resets the caret, so equal text must not reach
    // it.
    if (toPlainText() == text) return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void ComposerTextEdit::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QTextLayout* layout = textCursor().block().layout();
    // Preedit text is what an input method has not committed yet; while there is some, Return goes
    // to the base class and sends nothing.
    const bool composing = layout && !layout->preeditAreaText().isEmpty();
    if (!isReturn || composing) return QPlainTextEdit::keyPressEvent(event);
    // The keypad's Enter carries KeypadModifier; without this mask it would fail the NoModifier
    // test below and not send.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & (Qt::ShiftModifier | Qt::AltModifier)) {
        // A paragraph break: QPlainTextEdit would insert U+2028 for Shift+Return.
        insertPlainText(QStringLiteral("\n"));
    } else if (modifiers == Qt::NoModifier) {
        emit sendRequested();
    } else {
        // Ctrl+Return belongs to the Send button.
        event->ignore();
    }
}

bool ComposerTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // Content without a text form, such as a bare image, is refused; formatted text comes in
    // through its plain form.
    return source->hasText();
}

void ComposerTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText()) insertPlainText(source->text());
}

}  // namespace agendo::ui
