// The editor's text widget. Before every edit that comes from the keyboard, an input method or a
// paste it tells its controller what is about to be replaced and by what, so that the controller
// can tell an edit inside one line from one that may change the block structure. Its document is
// laid out by MarkdownDocumentLayout, and its context menu offers spelling guesses.
#pragma once

#include <scrivlet/range.h>

#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPointer>

#include <memory>
#include <optional>

namespace agendo::ui {

class EditorController;
class LineNumberRuler;
class MarkdownDocumentLayout;

class MarkdownTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MarkdownTextView(EditorController& controller);

    // Blocks are lines; these expose the layout the base class keeps to itself.
    QTextBlock firstVisibleLine() const { return firstVisibleBlock(); }
    // Top of the line's first row in viewport coordinates.
    qreal lineTop(const QTextBlock& block) const { return blockBoundingGeometry(block).translated(contentOffset()).top(); }

    // The document's layout, which places rows at the line-height multiple.
    MarkdownDocumentLayout& documentLayout() const { return *layout_; }

    // Created on first use, kept when hidden.
    void setLineNumbersVisible(bool visible);
    LineNumberRuler* lineNumberRuler() const { return ruler_; }

    // The context menu for a click at `index`, owned by the caller: over a misspelled word its
    // guesses, "Ignore Spelling" and "Learn Spelling" come first.
    std::unique_ptr<QMenu> contextMenuAt(qsizetype index);

signals:
    void paletteChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void announce(std::optional<QString> replacement);
    void placeRuler();

    EditorController& controller_;
    MarkdownDocumentLayout* layout_;
    LineNumberRuler* ruler_ = nullptr;
};

}  // namespace agendo::ui
