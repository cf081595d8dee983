// Colours Markdown source line by line. Formats go into each block's layout as additional
// formats (the text and its undo history stay untouched), and only for the lines asked for:
// callers pass the visible lines with a margin, or the lines around an edit.
//
// Every line is a QTextDocument block. Passes, in order: a reset of the lines, the per-line
// rules (front matter, fenced code, headings, rules, reference definitions, quotes and alerts,
// list items and task boxes, table rows), then the inline expressions over each run of
// consecutive ordinary lines, a later expression overriding what an earlier one set. Each line
// also gets the space `spacingAfterLine` reserves below it, or none. A line longer than
// formattedLineLength (format_layers.h) is coloured that far only.
#pragma once

#include "editor/highlight_palette.h"

#include <scrivlet/block_scanner.h>

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QTextBlock;
class QTextDocument;

namespace agendo::ui {

class SyntaxHighlighter {
public:
    SyntaxHighlighter();
    virtual ~SyntaxHighlighter() = default;

    // Derives the bold, italic, bold-italic and code fonts from it.
    void setBaseFont(const QFont& font);
    const QFont& baseFont() const { return baseFont_; }
    const QFont& boldFont() const { return boldFont_; }
    const QFont& italicFont() const { return italicFont_; }
    const QFont& boldItalicFont() const { return boldItalicFont_; }
    const QFont& codeFont() const { return codeFont_; }

    // The colours used by the next highlight(); the caller re-highlights after a change.
    void setPalette(const HighlightPalette& palette) { palette_ = palette; }
    const HighlightPalette& palette() const { return palette_; }

    // Whether an image path as written in the text exists; unset, no image is marked missing.
    std::function<bool(const QString&)> imageExists;

    // Extra space to leave below a line (pictures shown inline go there); unset or none, no space.
    std::function<std::optional<qreal>(qsizetype line)> spacingAfterLine;

    // Highlights the lines of `lines` (clamped to the document) of the document `scan` describes.
    virtual void highlight(QTextDocument& document, const scrivlet::BlockScanner& scan,
                           scrivlet::LineSpan lines);

private:
    void reserveSpaceBelow(QTextDocument& document, const QTextBlock& block, qsizetype line) const;

    QFont baseFont_;
    QFont boldFont_;
    QFont italicFont_;
    QFont boldItalicFont_;
    QFont codeFont_;
    HighlightPalette palette_;
};

}  // namespace agendo::ui
