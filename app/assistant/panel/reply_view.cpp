/*
 * Draws a growing reply into a text document and keeps the widget exactly as tall as the text.
 * replyChanged either draws at once or starts a timer; render then reads the current text through
 * the callback, works out what can stay, and passes the rest to insertLines. Layout size changes
 * and widget resizes both lead to fitHeight, so the height follows new text as well as a new
 * width.
 */
#include "assistant/panel/reply_view.h"

#include "assistant/panel/inline_markdown.h"
#include "kit/desktop_hooks.h"
#include "model/timer_clock.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace agendo::ui {
namespace {

// Styles are bit flags, so one run can combine several of them, such as bold code inside a link.
QTextCharFormat runFormat(const InlineRun& run, const QPalette& palette)
{
    QTextCharFormat format;
    if (run.styles & InlineRun::strong) format.setFontWeight(QFont::Bold);
    if (run.styles & InlineRun::emphasis) format.setFontItalic(true);
    if (run.styles & InlineRun::strikethrough) format.setFontStrikeOut(true);
    if (run.styles & InlineRun::code) {
        format.setFontFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        // The code background is the text colour at 8% opacity, so it stands out on light and dark
        // palettes alike.
        QColor shade = palette.color(QPalette::Text);
        shade.setAlphaF(0.08f);
        format.setBackground(shade);
    }
    if (!run.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(run.link);
        format.setFontUnderline(true);
        format.setForeground(palette.color(QPalette::Link));
    }
    return format;
}

}  // namespace

ReplyView::ReplyView(std::function<const QString&()> text, TimerClock& clock, QWidget* parent)
    : QTextBrowser(parent),
      text_(std::move(text)),
      timer_(clock.createTimer([this] { render(); }))
{
    setObjectName(QStringLiteral("assistantReply"));
    setAccessibleName(QStringLiteral("Assistant reply"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
    // Stops the browser from loading a clicked link into itself in place of the reply;
    // anchorClicked is still emitted.
    setOpenLinks(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Without a margin, the bottom of the last block is the full height that textHeight needs.
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { openWebAddress(url); });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ReplyView::fitHeight);
}

// Defined here because destroying the unique_ptr needs the complete ClockTimer type, which the
// header only declares.
ReplyView::~ReplyView() = default;

// Pieces that arrive while the timer runs need no action, since render reads the text when it
// fires. With a first drawing at 0 ms and pieces at 10 and 20 ms, the timer starts at 10 and one
// drawing at about 43 ms shows both.
void ReplyView::replyChanged()
{
    if (renders_ == 0) render();
    else if (!timer_->isActive()) timer_->start(renderInterval);
}

void ReplyView::render()
{
    const QString& pending = text_();
    // An empty first text returns here without counting as a drawing, so the first real piece is
    // still drawn at once.
    if (pending == shown_) return;
    QTextCursor cursor(document());
    qsizetype from = 0;
    if (renders_ > 0 && pending.startsWith(shown_)) {
        // Lines before the last one drawn are final: a later piece can't change them.
        from = shown_.lastIndexOf(u'\n') + 1;
        cursor.setPosition(document()->lastBlock().position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        document()->clear();
        cursor = QTextCursor(document());
    }
    insertLines(cursor, QStringView(pending).sliced(from));
    // Copies the characters; a plain assignment would share the buffer and make the next append to
    // the model's string detach it.
    shown_ = QString(pending.constData(), pending.size());
    ++renders_;
    emit rendered();
}

// Writes the first line into the block at the cursor and starts a new block for each further one.
// Text ending in a newline yields an empty last line, which leaves an empty block for the next
// piece to fill.
void ReplyView::insertLines(QTextCursor& cursor, QStringView text)
{
    cursor.beginEditBlock();
    bool first = true;
    for (QStringView line : text.tokenize(u'\n')) {
        if (!first) cursor.insertBlock();
        first = false;
        for (const InlineRun& run : inlineMarkdown(line)) cursor.insertText(run.text, runFormat(run, palette()));
    }
    cursor.endEditBlock();
}

// The layout of a text edit is lazy; asking for the last block's place lays
// out what is missing up to it, which is only what changed.
int ReplyView::textHeight() const
{
    const QRectF last = document()->documentLayout()->blockBoundingRect(document()->lastBlock());
    return static_cast<int>(std::ceil(last.bottom()));
}

void ReplyView::fitHeight()
{
    const int height = textHeight();
    // setFixedHeight can come back here through resizeEvent; the comparison ends that round trip
    // once the height matches.
    if (height != this->height()) setFixedHeight(height);
    updateGeometry();
}

void ReplyView::resizeEvent(QResizeEvent* event)
{
    // The base class must handle the new size first, as the width decides the wrapping and so the
    // height measured next.
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

QSize ReplyView::sizeHint() const
{
    return {QTextBrowser::sizeHint().width(), textHeight()};
}

QSize ReplyView::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

}  // namespace agendo::ui
