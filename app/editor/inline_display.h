// Pictures inside the editor's text while inline rendering is on: the images a document
// references, its Mermaid diagrams and its display formulas, each drawn below the last line of
// its source. The text stays the Markdown source; the space a picture needs is reserved below
// that line in the document layout, which leaves the text and its undo history untouched. While
// the selection touches a block's lines, the block shows its source alone.
//
// Local images are decoded on a worker at the size they can be drawn at and shared by every
// editor; diagrams and formulas come from the renderer set for the process.
#pragma once

#include "editor/inline_renderer.h"

#include <scrivlet/inline_renderables.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace agendo::ui {

class ClockTimer;
class EditorController;
class MarkdownTextView;

class InlineDisplay : public QObject {
    Q_OBJECT
public:
    struct Item {
        scrivlet::InlineRenderable renderable;
        QImage image;   // null while not loaded or rendered
        QSizeF size;    // drawn size; empty without a picture
        QRectF frame;   // where it was last drawn, in viewport coordinates; empty when not shown
        bool isImage() const { return renderable.kind.index() == 0; }
    };

    static constexpr qreal gap = 6;
    static constexpr qreal largestImageHeight = 420;
    static constexpr qreal largestRenderingHeight = 640;
    static constexpr qreal smallestWidth = 80;
    static constexpr qreal widthInset = 4;
    static constexpr qreal cornerRadius = 4;
    static constexpr auto pictureArrivedDelay = std::chrono::milliseconds(20);
    static constexpr auto staleTextDelay = std::chrono::milliseconds(50);
    static constexpr auto editDelay = std::chrono::milliseconds(250);
    static constexpr auto widthDelay = std::chrono::milliseconds(100);
    static constexpr auto paletteDelay = std::chrono::milliseconds(50);
    // Decoded images kept for all editors.
    static constexpr qsizetype imageCacheBytes = 128 * 1024 * 1024;

    explicit InlineDisplay(EditorController& editor);
    ~InlineDisplay() override;

    // The renderer of diagrams and formulas for every display; without one they show nothing.
    static void setRenderer(InlineRenderer* renderer);
    // Bytes of decoded images held for all displays.
    static qsizetype cachedImageBytes();

    bool isEnabled() const { return enabled_; }
    // The preference: refreshes at once whether switched on or off.
    void setEnabled(bool enabled);

    void refresh();
    void scheduleRefresh(std::chrono::milliseconds delay);
    // Moves the reserved space of the lines after `line` by `change` lines until the next refresh.
    void shiftLines(qsizetype line, qsizetype change);
    // Reveals the blocks the selection touches and shows those it left.
    void selectionChanged();
    // Draws the visible pictures that meet `dirty` (viewport coordinates) after the text.
    void draw(QPainter& painter, const QRect& dirty);
    // A click at a viewport point on a drawn picture puts the caret on its source; true when hit.
    bool handleClick(QPointF point);

    // The width a picture may take.
    qreal availableWidth() const;
    qreal lastWidth() const { return lastWidth_; }

    const std::vector<Item>& items() const { return items_; }
    // Space below each line that carries pictures.
    const std::map<qsizetype, qreal>& spacing() const { return spacing_; }
    std::optional<qreal> spacingAfterLine(qsizetype line) const;
    std::optional<scrivlet::LineSpan> revealed() const { return revealed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(std::map<qsizetype, qreal> spacing);
    std::map<qsizetype, qreal> computeSpacing() const;
    std::optional<scrivlet::LineSpan> caretLines() const;
    bool isVisible(const Item& item) const;
    bool isDark() const;
    // The cached picture of a local image, or none; a decode starts when it is not cached yet.
    QImage loadImage(const QString& path);
    QImage rendering(const InlineRenderer::Key& key);
    QSizeF drawnSize(const Item& item, QSizeF natural) const;
    void textChanged(int position);

    EditorController& editor_;
    QPointer<MarkdownTextView> view_;
    std::vector<Item> items_;
    std::map<qsizetype, qreal> spacing_;
    std::unique_ptr<ClockTimer> work_;
    std::optional<scrivlet::LineSpan> revealed_;
    qreal lastWidth_ = 0;
    std::vector<qsizetype> lineStarts_;
    qsizetype textLength_ = 0;
    int blockCount_ = 0;
    bool enabled_ = false;
};

}  // namespace agendo::ui
