/*
 * Keeps two sets of formats in one list on the block's layout and replaces either without
 * disturbing the other. tagAsSpelling puts a custom property on a format, layerOf reads it back
 * from a range, and setLayerFormats uses that to pick out the ranges it must keep. A range whose
 * format was never tagged counts as syntax.
 */
#include "editor/format_layers.h"

#include <QTextBlock>
#include <QTextDocument>

namespace agendo::ui {

namespace {

constexpr int spellingLayerProperty = QTextFormat::UserProperty + 1;

FormatLayer layerOf(const QTextLayout::FormatRange& range)
{
    return range.format.hasProperty(spellingLayerProperty) ? FormatLayer::spelling : FormatLayer::syntax;
}

}  // namespace

QString formattedText(const QTextBlock& block)
{
    // block.length() counts the block separator too, so a line of 5 characters reports 6.
    const int length = block.length() - 1;
    if (length <= formattedLineLength) return block.text();
    // Character by character: a cursor's selection would lay the whole line out first.
    QString text(formattedLineLength, Qt::Uninitialized);
    const QTextDocument* document = block.document();
    for (qsizetype i = 0; i < formattedLineLength; ++i) text[i] = document->characterAt(block.position() + int(i));
    return text;
}

void tagAsSpelling(QTextCharFormat& format)
{
    format.setProperty(spellingLayerProperty, true);
}

void setLayerFormats(QTextDocument& document, const QTextBlock& block, FormatLayer layer,
                     QList<QTextLayout::FormatRange> ranges)
{
    ranges.removeIf([](const QTextLayout::FormatRange& range) { return range.length <= 0; });
    QTextLayout* layout = block.layout();
    const QList<QTextLayout::FormatRange> current = layout->formats();
    QList<QTextLayout::FormatRange> kept;
    for (const QTextLayout::FormatRange& range : current)
        if (layerOf(range) != layer) kept.append(range);
    QList<QTextLayout::FormatRange> combined = layer == FormatLayer::syntax ? ranges + kept : kept + ranges;
    // Setting equal formats would still lay the line out and repaint it for nothing.
    if (combined == current) return;
    layout->setFormats(combined);
    document.markContentsDirty(block.position(), block.length());
}

}  // namespace agendo::ui
