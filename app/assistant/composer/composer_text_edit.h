// The composer's text box: plain text only, with a placeholder. Return asks
// to send; Shift+Return and Alt+Return insert a line break. A key press that
// belongs to an input method's composition is left to it.
#pragma once

#include <QPlainTextEdit>

namespace agendo::ui {

class ComposerTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ComposerTextEdit(QWidget* parent = nullptr);

    // Replaces the text when it differs, with the caret after it; equal text
    // is left alone, so typing never moves the caret.
    void showText(const QString& text);

signals:
    // Return without Shift or Alt.
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace agendo::ui
