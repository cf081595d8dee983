// A line's formats come in two layers, each replaced on its own: the syntax colours and the
// spelling marks. Both live in the block's layout as additional formats (the text and its undo
// history stay untouched); the spelling layer's ranges carry a property that tells them apart
// and come last, so an underline of theirs wins over the colours beneath.
#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

class QTextBlock;
class QTextDocument;

namespace agendo::ui {

enum class FormatLayer { syntax, spelling };

// Both layers cover a line up to this many characters; the rest of a longer line shows plain.
// Their cost grows with the line: a line of 50 MB took minutes and gigabytes to colour.
inline constexpr qsizetype formattedLineLength = 10'000;

// The block's text up to formattedLineLength characters, without copying the rest.
QString formattedText(const QTextBlock& block);

// Replaces the layer's ranges in the block, keeping the other layer's; re-lays the block out
// only when its formats changed.
void setLayerFormats(QTextDocument& document, const QTextBlock& block, FormatLayer layer,
                     QList<QTextLayout::FormatRange> ranges);

// Marks a format as belonging to the spelling layer.
void tagAsSpelling(QTextCharFormat& format);

}  // namespace agendo::ui
