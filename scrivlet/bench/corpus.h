// Synthetic Markdown documents for the benchmarks.
#pragma once

#include <QString>

namespace scrivlet::bench {

// A 25,000-line document of about 1,000,000 UTF-16 units (40 per line): front matter, prose,
// headings, lists and a fenced code block every 50 lines.
inline QString largeDocument()
{
    constexpr int lineCount = 25'000;
    QString text;
    text.reserve(lineCount * 40);
    text += u"---\ntitle: Benchmark corpus\nstatus: open\n---\n"_qs;
    for (int line = 4; line < lineCount; ++line) {
        QString content;
        switch (line % 50) {
        case 10: content = u"```swift"_qs; break;
        case 14: content = u"```"_qs; break;
        case 20: content = u"## Section heading for line "_qs + QString::number(line); break;
        case 30: case 31: case 32: content = u"- list item with some words in it"_qs; break;
        default: content = u"Plain prose line with a few words, 😀 é."_qs;
        }
        content = content.leftJustified(39, u' ');
        text += content;
        if (line + 1 < lineCount) text += u'\n';
    }
    return text;
}

// An ordered list of `count` items, "1. item 1" to "count. item count".
inline QString orderedList(int count)
{
    QString text;
    text.reserve(count * 16);
    for (int i = 1; i <= count; ++i) {
        text += QString::number(i) + u". item "_qs + QString::number(i);
        if (i < count) text += u'\n';
    }
    return text;
}

}  // namespace scrivlet::bench
