#include "editor/long_run_wrap.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace agendo::ui {

namespace {

// Every position before which a row may start. White space counts on both sides: the layout
// breaks around it where the line-breaking rules alone would not, and a break too many only
// sends a row the slow, exact way.
std::vector<qsizetype> breakOpportunities(const QString& text)
{
    std::vector<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) breaks.push_back(at);
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!text.at(at).isSpace()) continue;
        breaks.push_back(at);
        breaks.push_back(at + 1);
    }
    breaks.push_back(text.size());
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

}  // namespace

bool wrapLongRuns(QTextLayout& layout, QString text, qreal width, const std::function<bool(QTextLine&)>& placed)
{
    const QTextOption words = layout.textOption();
    QTextOption anywhere = words;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    // Rows count positions in the text with the input method's pending text inside it.
    if (!layout.preeditAreaText().isEmpty()) text.insert(layout.preeditAreaPosition(), layout.preeditAreaText());
    const std::vector<qsizetype> breaks = breakOpportunities(text);

    layout.beginLayout();
    auto nextBreak = breaks.begin();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        const qsizetype start = line.textStart();
        nextBreak = std::upper_bound(nextBreak, breaks.end(), start);
        const qsizetype runEnd = nextBreak == breaks.end() ? text.size() : *nextBreak;
        if (runEnd - start > longRunLength) {
            layout.setTextOption(anywhere);
            line.setLineWidth(width);
            layout.setTextOption(words);
            // A break opportunity inside the row means the word rule would have ended it there.
            if (runEnd <= line.textStart() + line.textLength()) line.setLineWidth(width);
        } else {
            line.setLineWidth(width);
        }
        if (!placed(line)) {
            const bool last = line.textStart() + line.textLength() >= text.size();
            layout.endLayout();
            return last;
        }
    }
    layout.endLayout();
    return true;
}

}  // namespace agendo::ui
