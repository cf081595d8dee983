/*
 * Shows one hunk as a rounded box: a header with two decision buttons above either an empty spacer
 * or the text of the lines. The constructor makes the header and the spacer; materialize later
 * swaps the spacer for a read-only text edit fitted to its text. The buttons just emit decided,
 * and the look changes in setAccepted, which records the state, tints the buttons and fades the
 * text if it exists. materialize takes its fade from the same recorded state, so the two may come
 * in either order.
 */
#include "assistant/review/hunk_view.h"

#include "assistant/review/review_decisions.h"
#include "icons/symbol_icons.h"
#include "kit/row_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace agendo::ui {
namespace {

// Used for both the spacer's height and the document's margin, so the two agree: 10 lines of 15
// pixels make a spacer of 10 * 15 + 2 * 2 = 154.
constexpr int linesMargin = 2;

// Measures the spacer and draws the lines. With two different fonts the spacer's height would
// drift from that of the text replacing it.
QFont diffFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(12);
    return font;
}

// A hunk's lines at their full height: the sheet scrolls, never the hunk, so
// no line hides inside the box. The plain-text layout lays out only the lines
// it paints and counts every other block as one line, so the height is
// measured block by block at the width the edit has now, on every resize.
class HunkLines : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    void fit()
    {
        QAbstractTextDocumentLayout& layout = *document()->documentLayout();
        double height = document()->documentMargin();  // the top one; the last block carries the bottom one
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            height += layout.blockBoundingRect(block).height();
        // Widget heights are whole pixels, and rounding down could cut the last line: 60.2 becomes
        // 61.
        setFixedHeight(int(std::ceil(height)) + 2 * frameWidth());
    }

protected:
    // The base class must take the new width first, because the wrapping, and so the measured
    // height, depends on it. The fixed height set by fit can cause another resize; at an unchanged
    // width that one measures the same height, which ends the recursion.
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }
    // The wheel belongs to the sheet, which holds the lines out of sight.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

QPushButton* decisionButton(const QString& title, const char* symbol, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(symbolIcon(QString::fromLatin1(symbol)), title, parent);
    button->setObjectName(name);
    button->setAccessibleName(title);
    // In a dialog, a focused auto-default button becomes the default one and would take Return
    // from the sheet's own default button.
    button->setAutoDefault(false);
    button->setFont(scaledFont(*button, captionScale));
    return button;
}

// A tinted button carries its colour as a property, for styles that ignore palettes.
void tint(QPushButton& button, std::optional<PaletteRole> role)
{
    // An empty palette drops the colours set by an earlier call, so the button inherits its look
    // again.
    if (!role) {
        button.setPalette(QPalette());
        button.setProperty("tint", QString());
        return;
    }
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, paletteColor(*role, palette));
    palette.setColor(QPalette::ButtonText, Qt::white);
    button.setPalette(palette);
    // Every role but red is named green here, so a caller may pass just those two.
    button.setProperty("tint", *role == PaletteRole::red ? QStringLiteral("red") : QStringLiteral("green"));
}

}  // namespace

HunkView::HunkView(const Hunk& hunk, bool changedOnDisk, QWidget* parent)
    : QWidget(parent),
      hunk_(hunk),
      changedOnDisk_(changedOnDisk)
{
    installAccessibleValues();
    setObjectName(QStringLiteral("hunk:%1").arg(hunk.index));
    setAccessibleName(hunk.header);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new TintedBox(PaletteRole::secondary, 0.08, this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(6, 6, 6, 6);
    auto* title = new QLabel(hunk.header, header);
    title->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(scaledFont(*title, captionScale).pointSizeF());
    title->setFont(mono);
    setTextRole(*title, PaletteRole::secondary);
    row->addWidget(title, 1);
    reject_ = decisionButton(QStringLiteral("Reject"), "xmark", QStringLiteral("reject:%1").arg(hunk.index), header);
    accept_ = decisionButton(QStringLiteral("Accept"), "checkmark", QStringLiteral("accept:%1").arg(hunk.index), header);
    // Reject stays enabled for a file changed on disk, but pressing it changes nothing: such hunks
    // are already rejected and ReviewDecisions::set ignores them.
    accept_->setEnabled(!changedOnDisk);
    if (changedOnDisk) accept_->setToolTip(QStringLiteral("This file changed on disk during the run. Use Run Again."));
    row->addWidget(reject_);
    row->addWidget(accept_);
    column->addWidget(header);
    connect(reject_, &QPushButton::clicked, this, [this] { emit decided(false); });
    connect(accept_, &QPushButton::clicked, this, [this] { emit decided(true); });

    space_ = new QWidget(this);
    const QFontMetrics metrics(diffFont());
    // An estimate with one row per line. Lines too long for the width wrap in the real view, so
    // the content can grow taller when the hunk is materialized.
    space_->setFixedHeight(int(hunk.lines.size()) * metrics.lineSpacing() + 2 * linesMargin);
    column->addWidget(space_);
    setAccepted(!changedOnDisk);
}

QString HunkView::accessibleValue() const
{
    return accepted_ ? QStringLiteral("accepted") : QStringLiteral("rejected");
}

// Doesn't emit decided, so the owner can call it while handling that signal without starting a
// loop.
void HunkView::setAccepted(bool accepted)
{
    accepted_ = accepted;
    tint(*reject_, accepted ? std::nullopt : std::optional(PaletteRole::red));
    tint(*accept_, accepted ? std::optional(PaletteRole::green) : std::nullopt);
    // Before materialize there is no text to fade. Once it has run, the viewport's effect is the
    // opacity effect installed there, which the cast relies on.
    if (lines_) {
        auto* faded = static_cast<QGraphicsOpacityEffect*>(lines_->viewport()->graphicsEffect());
        faded->setOpacity(accepted ? 1.0 : 0.45);
    }
    announceValueChange(this);
}

void HunkView::materialize()
{
    // Makes repeated calls cheap, as the sheet asks again on every scroll.
    if (lines_) return;
    auto* lines = new HunkLines(this);
    lines_ = lines;
    lines_->setObjectName(QStringLiteral("hunkLines"));
    lines_->setAccessibleName(hunk_.header);
    lines_->setReadOnly(true);
    lines_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines_->setFrameShape(QFrame::NoFrame);
    lines_->setFont(diffFont());
    lines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines_->document()->setDocumentMargin(linesMargin);
    lines_->setUndoRedoEnabled(false);
    QTextCursor cursor(lines_->document());
    // Groups the insertions into one edit, so the layout is told of the change once at the end and
    // not for each line.
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < hunk_.lines.size(); ++i) {
        const DiffLine& line = hunk_.lines[i];
        QTextBlockFormat format;
        format.setLeftMargin(6);
        format.setRightMargin(6);
        if (line.tag == u"+") format.setBackground(paletteColor(PaletteRole::green, palette(), 0.15));
        else if (line.tag == u"-") format.setBackground(paletteColor(PaletteRole::red, palette(), 0.15));
        // A new document already holds one empty block, which the first line must fill; inserting
        // a block for it too would leave a blank row on top. Three lines thus make three blocks.
        if (i == 0) cursor.setBlockFormat(format);
        else cursor.insertBlock(format);
        cursor.insertText(diffLineText(line));
    }
    cursor.endEditBlock();
    // On the viewport, which paints the text: an effect on the text edit itself isn't redrawn with it.
    auto* faded = new QGraphicsOpacityEffect(lines_->viewport());
    faded->setOpacity(accepted_ ? 1.0 : 0.45);
    lines_->viewport()->setGraphicsEffect(faded);
    // replaceWidget returns the spacer's layout item, which now belongs to the caller, and leaves
    // the spacer widget itself alive. Both need their own delete.
    delete static_cast<QVBoxLayout*>(layout())->replaceWidget(space_, lines_);
    delete space_;
    space_ = nullptr;
    // Measures at the width the edit has now; when the layout gives it another width, resizeEvent
    // measures again.
    lines->fit();
}

void HunkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(paletteColor(PaletteRole::secondary, palette(), 0.3), 1));
    QPainterPath border;
    // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the line sharp and
    // inside the widget: at a width of 100 it runs from 0.5 to 99.5. The column's margin of 1
    // keeps the children off it.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.drawPath(border);
}

}  // namespace agendo::ui
