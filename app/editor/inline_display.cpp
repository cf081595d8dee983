/*
 * Draws images, diagrams and formulas in space reserved below the lines they belong to. An edit, a
 * resize, a palette change or a picture that arrives late starts a timer; refresh() then scans the
 * text, collects the pictures and their sizes, and apply() reserves the space in the document's
 * layout. draw() paints into that space after the text and records the frames that handleClick()
 * tests. An item whose lines hold the caret or selection gives up its picture and space until the
 * selection leaves.
 */
#include "editor/inline_display.h"

#include "editor/editor_controller.h"
#include "editor/inline_image_store.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace agendo::ui {

namespace {

using scrivlet::LineSpan;

// Shared by every display and null until setRenderer() is called; diagrams and formulas then have
// no picture.
InlineRenderer* renderer = nullptr;

bool overlaps(LineSpan a, LineSpan b)
{
    return !(a.last < b.first || a.first > b.last);
}

bool touches(const std::optional<LineSpan>& range, LineSpan lines)
{
    return range && overlaps(*range, lines);
}

}  // namespace

InlineDisplay::InlineDisplay(EditorController& editor)
    : editor_(editor), view_(&editor.textView()), work_(editor.clock().createTimer([this] { refresh(); }))
{
    MarkdownTextView& view = editor_.textView();
    QTextDocument* document = view.document();
    blockCount_ = document->blockCount();
    connect(document, &QTextDocument::contentsChange, this, [this](int position, int, int) { textChanged(position); });
    // One caret move can raise both signals; the second call finds the same lines revealed and
    // returns.
    connect(&view, &QPlainTextEdit::cursorPositionChanged, this, &InlineDisplay::selectionChanged);
    connect(&view, &QPlainTextEdit::selectionChanged, this, &InlineDisplay::selectionChanged);
    connect(&view, &MarkdownTextView::paletteChanged, this, [this] {
        if (enabled_) scheduleRefresh(paletteDelay);
    });
    view.viewport()->installEventFilter(this);
    view.paintAfterText = [this](QPainter& painter, const QRect& dirty) { draw(painter, dirty); };
    view.clickOfferedFirst = [this](QPointF point) { return handleClick(point); };
}

InlineDisplay::~InlineDisplay()
{
    // The window that showed the view may have deleted it already.
    if (!view_) return;
    // Both hooks hold a pointer to this object, and the view may outlive it.
    view_->paintAfterText = nullptr;
    view_->clickOfferedFirst = nullptr;
}

void InlineDisplay::setRenderer(InlineRenderer* shared)
{
    renderer = shared;
}

qsizetype InlineDisplay::cachedImageBytes()
{
    return InlineImageStore::shared().bytes();
}

void InlineDisplay::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // Records the width the pictures are about to be sized for, so that the event filter reacts
    // only to later changes.
    if (enabled) lastWidth_ = availableWidth();
    refresh();
}

void InlineDisplay::textChanged(int position)
{
    const int count = editor_.textView().document()->blockCount();
    const int change = count - std::exchange(blockCount_, count);
    // Moves the reserved heights along with their lines until the delayed refresh measures again.
    // Going from 10 blocks to 12 gives a change of 2.
    if (change != 0) shiftLines(editor_.textView().document()->findBlock(position).blockNumber(), change);
    if (enabled_) scheduleRefresh(editDelay);
}

void InlineDisplay::scheduleRefresh(std::chrono::milliseconds delay)
{
    work_->start(delay);
}

void InlineDisplay::refresh()
{
    // A refresh called directly does the work of the pending one.
    work_->stop();
    if (!enabled_) {
        items_.clear();
        apply({});
        return;
    }
    const scrivlet::BlockScanner& scan = editor_.scan();
    const QString text = editor_.text();
    // The line starts and the length describe the text measured here. Until the next refresh they
    // may lag behind the document, which apply() and handleClick() allow for.
    lineStarts_ = scan.lineStarts;
    textLength_ = text.size();
    const bool dark = isDark();

    std::vector<Item> items;
    for (scrivlet::InlineRenderable& renderable : scrivlet::InlineRenderables::find(text, scan)) {
        Item item{std::move(renderable), {}, {}, {}};
        if (const auto* image = std::get_if<scrivlet::InlineRenderable::Image>(&item.renderable.kind))
            item.image = loadImage(image->path);
        else if (const auto* mermaid = std::get_if<scrivlet::InlineRenderable::Mermaid>(&item.renderable.kind))
            item.image = rendering({InlineRenderer::Kind::Mermaid, mermaid->source, dark});
        else if (const auto* math = std::get_if<scrivlet::InlineRenderable::Math>(&item.renderable.kind))
            item.image = rendering({InlineRenderer::Kind::Math, math->source, dark});
        item.size = drawnSize(item, item.image.deviceIndependentSize());
        // An item without a usable picture stays in the list but counts as not visible, so it gets
        // no space.
        if (item.size.isEmpty()) item.image = {};
        items.push_back(std::move(item));
    }
    items_ = std::move(items);
    // Must come before computeSpacing(), which leaves out the items on these lines.
    revealed_ = caretLines();
    apply(computeSpacing());
}

// Returns a null image when the path can't be resolved or the picture isn't at hand yet. In the
// second case the store's callback schedules a refresh, which asks again and then finds it.
QImage InlineDisplay::loadImage(const QString& path)
{
    std::optional<QString> file;
    if (path.startsWith(u"file://")) {
        const QUrl url(path);
        if (url.isLocalFile() && editor_.resolveLink) file = editor_.resolveLink(url.toLocalFile());
    } else if (!path.contains(u"://") && editor_.resolveLink) {
        // Remote images are not shown inline; local ones only inside the repo.
        file = editor_.resolveLink(path);
    }
    if (!file) return {};
    // The callback may run after this display is gone; the guarded pointer is null by then.
    QPointer<InlineDisplay> self = this;
    return InlineImageStore::shared()
        .picture(*file, [self] {
            if (self && self->enabled_) self->scheduleRefresh(pictureArrivedDelay);
        })
        .value_or(QImage());
}

QImage InlineDisplay::rendering(const InlineRenderer::Key& key)
{
    if (!renderer) return {};
    // A cached null image is returned as it is, without asking for the rendering again.
    if (std::optional<QImage> cached = renderer->cached(key)) return *cached;
    QPointer<InlineDisplay> self = this;
    renderer->render(key, [self](const QImage& image) {
        // A failed rendering starts no refresh, as there would be nothing new to show.
        if (self && self->enabled_ && !image.isNull()) self->scheduleRefresh(pictureArrivedDelay);
    });
    return {};
}

QSizeF InlineDisplay::drawnSize(const Item& item, QSizeF natural) const
{
    if (!(natural.width() > 0 && natural.height() > 0)) return {};
    const qreal widthScale = availableWidth() / natural.width();
    const qreal heightScale = (item.isImage() ? largestImageHeight : largestRenderingHeight) / natural.height();
    // The 1.0 keeps small pictures at their natural size. A picture 1000 wide with 500 available
    // is halved, or shrunk further if its height limit asks for it. Rounding down can take a very
    // thin picture to 0, and refresh() then drops it.
    const qreal scale = std::min({1.0, widthScale, heightScale});
    return {std::floor(natural.width() * scale), std::floor(natural.height() * scale)};
}

qreal InlineDisplay::availableWidth() const
{
    const MarkdownTextView& view = editor_.textView();
    const qreal padding = 2 * view.document()->documentMargin();
    // The lower bound keeps the scale positive in a very narrow view.
    return std::max(view.viewport()->width() - padding - widthInset, smallestWidth);
}

std::optional<qreal> InlineDisplay::spacingAfterLine(qsizetype line) const
{
    auto found = spacing_.find(line);
    if (found == spacing_.end()) return std::nullopt;
    return found->second;
}

bool InlineDisplay::isVisible(const Item& item) const
{
    return !item.image.isNull() && !touches(revealed_, item.renderable.lines);
}

std::map<qsizetype, qreal> InlineDisplay::computeSpacing() const
{
    std::map<qsizetype, qreal> spacing;
    for (const Item& item : items_) {
        if (!isVisible(item)) continue;
        // The first item on a line brings the gap above it and each item adds one below: heights
        // 100 and 50 reserve 150 plus three gaps. draw() steps through the same sums, so the two
        // must change together.
        auto [entry, added] = spacing.try_emplace(item.renderable.anchorLine(), gap);
        entry->second += item.size.height() + gap;
    }
    return spacing;
}

void InlineDisplay::apply(std::map<qsizetype, qreal> spacing)
{
    // The old map is needed to find the lines that lost, gained or changed their space; only those
    // are laid out again.
    std::map<qsizetype, qreal> old = std::exchange(spacing_, std::move(spacing));
    std::vector<qsizetype> changed;
    for (const auto& [line, value] : old) {
        auto found = spacing_.find(line);
        if (found == spacing_.end() || found->second != value) changed.push_back(line);
    }
    for (const auto& [line, value] : spacing_)
        if (!old.contains(line)) changed.push_back(line);

    MarkdownTextView& view = editor_.textView();
    QTextDocument& document = *view.document();
    // characterCount() includes the final paragraph separator, hence the 1 taken off before it is
    // compared with the measured length.
    if (!changed.empty()) {
        // Lines numbered by an older text would get the space of others: measure again first,
        // keeping the spacing that is laid out so that the refresh finds what to change.
        if (document.characterCount() - 1 != textLength_ || (lineStarts_.empty() && enabled_)) {
            spacing_ = std::move(old);
            scheduleRefresh(staleTextDelay);
            return;
        }
        // A line that has dropped out of the new map is in this list too and gets 0, which takes
        // its space back.
        for (qsizetype line : changed) {
            const QTextBlock block = document.findBlockByNumber(int(line));
            if (!block.isValid()) continue;
            // A last line without text has nothing to hang space below.
            const bool hasCharacters = block.length() > 1 || block.next().isValid();
            const std::optional<qreal> space = spacingAfterLine(line);
            MarkdownDocumentLayout::setReservedSpace(document, block, space && hasCharacters ? *space : 0);
        }
    }
    // Needed even when no height changed: a picture may have been replaced by another of the same
    // size.
    view.viewport()->update();
}

std::optional<LineSpan> InlineDisplay::caretLines() const
{
    if (lineStarts_.empty()) return std::nullopt;
    const auto lineOf = [this](qsizetype offset) -> qsizetype {
        if (lineStarts_.size() < 2) return 0;
        auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        return std::max<qsizetype>(after - lineStarts_.begin() - 1, 0);
    };
    const QTextCursor cursor = editor_.textView().textCursor();
    const qsizetype first = lineOf(cursor.selectionStart());
    return LineSpan{first, std::max(first, lineOf(cursor.selectionEnd()))};
}

void InlineDisplay::selectionChanged()
{
    if (!enabled_ || items_.empty()) return;
    const std::optional<LineSpan> now = caretLines();
    if (now == revealed_) return;
    // Laying out again is only worth it when some item turns from shown to hidden or back; moving
    // through plain text ends here.
    const bool changes = std::any_of(items_.begin(), items_.end(), [&](const Item& item) {
        return touches(revealed_, item.renderable.lines) != touches(now, item.renderable.lines);
    });
    revealed_ = now;
    if (changes) apply(computeSpacing());
}

void InlineDisplay::shiftLines(qsizetype line, qsizetype change)
{
    if (change == 0 || spacing_.empty()) return;
    std::map<qsizetype, qreal> moved;
    for (const auto& [key, value] : spacing_) moved[key > line ? key + change : key] = value;
    spacing_ = std::move(moved);
}

bool InlineDisplay::isDark() const
{
    return editor_.textView().palette().color(QPalette::Base).lightness() < 128;
}

void InlineDisplay::draw(QPainter& painter, const QRect& dirty)
{
    if (!enabled_ || items_.empty()) return;
    MarkdownTextView& view = editor_.textView();
    const qreal height = view.viewport()->height();
    // Only the lines on screen are placed: finding a line's place costs its distance from the top.
    const qsizetype firstShown = view.firstVisibleLine().blockNumber();
    const qreal left = view.contentOffset().x() + view.document()->documentMargin();
    std::map<qsizetype, qreal> offsets;
    for (Item& item : items_) {
        item.frame = {};
        const qsizetype line = item.renderable.anchorLine();
        if (!isVisible(item) || line < firstShown) continue;
        const std::optional<qreal> bottom = editor_.textBottom(line);
        if (!bottom) continue;
        // Ending the loop here relies on the items following the order of their lines.
        if (*bottom > height) break;
        auto [offset, added] = offsets.try_emplace(line, gap);
        // Set before the test against the dirty area, so that a picture that needs no repainting
        // still takes clicks.
        item.frame = QRectF(QPointF(left, *bottom + offset->second), item.size);
        offset->second += item.size.height() + gap;
        if (!item.frame.intersects(dirty)) continue;

        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        if (item.isImage()) {
            QPainterPath rounded;
            rounded.addRoundedRect(item.frame, cornerRadius, cornerRadius);
            painter.setClipPath(rounded);
            painter.drawImage(item.frame, item.image);
            // The border is centred on the outline, so the clip would cut off its outer half.
            painter.setClipping(false);
            painter.setPen(QPen(view.palette().color(QPalette::Mid), 1));
            painter.drawPath(rounded);
        } else {
            painter.drawImage(item.frame, item.image);
        }
        painter.restore();
    }
}

// Puts the caret at the start of the item's first line, which hides the picture and leaves its
// source ready to edit. Returns false, with nothing changed, when no visible picture lies under
// the point.
bool InlineDisplay::handleClick(QPointF point)
{
    if (!enabled_) return false;
    auto hit = std::find_if(items_.begin(), items_.end(),
                            [&](const Item& item) { return isVisible(item) && item.frame.contains(point); });
    if (hit == items_.end()) return false;
    const qsizetype first = hit->renderable.lines.first;
    qsizetype offset = first < qsizetype(lineStarts_.size()) ? lineStarts_[first] : textLength_;
    MarkdownTextView& view = editor_.textView();
    // The text may have become shorter since the line starts were measured; this is the last
    // position a cursor can take.
    offset = std::min<qsizetype>(offset, view.document()->characterCount() - 1);
    view.setFocus(Qt::MouseFocusReason);
    QTextCursor cursor(view.document());
    cursor.setPosition(int(offset));
    view.setTextCursor(cursor);
    view.ensureCursorVisible();
    // When the cursor signals have already done this work, the call finds the lines unchanged and
    // returns.
    selectionChanged();
    return true;
}

bool InlineDisplay::eventFilter(QObject* watched, QEvent* event)
{
    // Compares with the width last acted on, so small steps add up: from 600, a change to 601 is
    // ignored and one to 602 schedules a refresh. A change of height alone does nothing.
    if (event->type() == QEvent::Resize && enabled_ && std::abs(availableWidth() - lastWidth_) > 1) {
        lastWidth_ = availableWidth();
        scheduleRefresh(widthDelay);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace agendo::ui
