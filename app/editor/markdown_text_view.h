// The editor's text widget. Before every edit that comes from the keyboard, an input method or a
// paste it tells its controller what is about to be replaced and by what, so that the controller
// can tell an edit inside one line from one that may change the block structure. Its document is
// laid out by MarkdownDocumentLayout, and its context menu offers spelling guesses.
//
// Keys go first to the completion popup (keyOfferedFirst), then to the format commands' key
// table; Return, Tab, Shift-Tab, Escape and the paired characters then take their Markdown
// meaning from the controller before the standard behaviour. A click on a task box toggles it,
// a Ctrl-click opens a link (the pointer is a hand over links while Ctrl is held), and an image
// reference under the resting mouse shows a preview of the image.
#pragma once

#include "editor/format_command.h"

#include <scrivlet/range.h>

#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPointer>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>

namespace agendo::ui {

class ClockTimer;
class EditorController;
class ImageHoverPreview;
class LineNumberRuler;
class MarkdownDocumentLayout;

class MarkdownTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr auto hoverDelay = std::chrono::milliseconds(500);
    static constexpr auto hoverDuration = std::chrono::milliseconds(3000);

    // Shows `shared` when given, which stays its owner's and outlives the view; else a document of its own.
    explicit MarkdownTextView(EditorController& controller, QTextDocument* shared = nullptr);
    ~MarkdownTextView() override;

    // Offered every key before anything else; true when it took the key. The completion popup.
    std::function<bool(QKeyEvent&)> keyOfferedFirst;

    // Puts `text` over the selection as it is given, as one undo step, and tells the controller
    // as for every paste. Nothing when the view is read-only or the text empty.
    void pasteText(const QString& text);

    // The format command whose key the event is, if any.
    static std::optional<FormatCommand> formatCommandFor(const QKeyEvent& event);

    // The task box character under a viewport point (or the one before it), for a click.
    std::optional<qsizetype> todoBoxIndex(QPoint point) const;
    ImageHoverPreview* imageHover() const { return hover_; }

    // Blocks are lines; these expose the layout the base class keeps to itself.
    QTextBlock firstVisibleLine() const { return firstVisibleBlock(); }
    // The line's rows and the space below them, in viewport coordinates.
    QRectF lineRect(const QTextBlock& block) const { return blockBoundingGeometry(block).translated(contentOffset()); }
    using QPlainTextEdit::contentOffset;
    // Paints over the text once it is drawn (pictures shown inline), in viewport coordinates.
    std::function<void(QPainter&, const QRect& dirty)> paintAfterText;
    // Offered every left click first, at a viewport point; true when it took the click.
    std::function<bool(QPointF)> clickOfferedFirst;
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
    // The lines shown moved: by the scroll bar, the wheel or the caret. A scroll that follows the
    // caret sets the scroll bar with its signals blocked, so the bar's own signal misses it.
    void scrolled();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void placeRuler();
    void noteCaretSeen();
    // Return, Tab, Shift-Tab, Escape and the paired characters; true when handled.
    bool handleMarkdownKey(QKeyEvent& event);
    void addSpellingItems(QMenu& menu, qsizetype index);
    void updateLinkCursor(bool controlHeld);
    void armImageHover(QPoint point);
    void showImageHover();
    void closeImageHover();
    // Files are taken whether or not the view is editable; image data only when it is.
    bool acceptsImageDrag(const QMimeData& source) const;

    EditorController& controller_;
    MarkdownDocumentLayout* layout_;
    // Whether the caret was on screen when the view was last painted or scrolled.
    bool caretSeen_ = false;
    bool resizing_ = false;
    LineNumberRuler* ruler_ = nullptr;
    ImageHoverPreview* hover_;
    std::unique_ptr<ClockTimer> hoverWork_;
    std::unique_ptr<ClockTimer> hoverClose_;
    QPoint hoverPoint_;
    // Bumped whenever a pending preview load must be dropped.
    quint64 hoverGeneration_ = 0;
    // Set while the standard drop inserts text: a drop is no paste.
    bool droppingText_ = false;
    QPointer<QTextDocument> shared_;
};

}  // namespace agendo::ui
