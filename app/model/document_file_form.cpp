#include "model/document_file_form.h"

#include <scrivlet/line_diff.h>

#include <QStringView>

#include <algorithm>
#include <array>

namespace agendo::ui {
namespace {

constexpr QChar byteOrderMark(u'\uFEFF');
constexpr QChar frameStart(u'\uFDD0');
constexpr QChar frameEnd(u'\uFDD1');

bool endsBlock(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == frameStart || c == frameEnd;
}

QString spelling(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::lineFeed: return QStringLiteral("\n");
    case LineBreak::crLineFeed: return QStringLiteral("\r\n");
    case LineBreak::carriageReturn: return QStringLiteral("\r");
    case LineBreak::paragraphSeparator: return QString(QChar::ParagraphSeparator);
    case LineBreak::frameStart: return QString(frameStart);
    case LineBreak::frameEnd: return QString(frameEnd);
    }
    return QStringLiteral("\n");
}

// The break that starts at `at`, and its length.
std::pair<LineBreak, qsizetype> breakAt(QStringView text, qsizetype at)
{
    switch (text[at].unicode()) {
    case u'\n': return {LineBreak::lineFeed, 1};
    case u'\r':
        return at + 1 < text.size() && text[at + 1] == u'\n' ? std::pair{LineBreak::crLineFeed, qsizetype(2)}
                                                              : std::pair{LineBreak::carriageReturn, qsizetype(1)};
    case QChar::ParagraphSeparator: return {LineBreak::paragraphSeparator, 1};
    case 0xFDD0: return {LineBreak::frameStart, 1};
    default: return {LineBreak::frameEnd, 1};
    }
}

// The other breaks are characters of their own that the editor happens to
// break at, never what a new line should end with.
LineBreak mostFrequentLineBreak(const std::vector<LineBreak>& breaks)
{
    std::array<qsizetype, 3> counts{};
    for (LineBreak lineBreak : breaks) {
        if (lineBreak <= LineBreak::carriageReturn) ++counts[std::size_t(lineBreak)];
    }
    return LineBreak(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

void keepOnlyIfMixed(FileForm& form)
{
    if (std::all_of(form.breaks.begin(), form.breaks.end(), [&](LineBreak b) { return b == form.lineBreak; })) {
        form.breaks.clear();
        form.breaks.shrink_to_fit();
    }
}

}  // namespace

FormedText plainText(const QString& fileText)
{
    FormedText result;
    QStringView rest(fileText);
    result.form.byteOrderMark = rest.startsWith(byteOrderMark);
    if (result.form.byteOrderMark) rest = rest.mid(1);
    const bool onlyLineFeeds = std::none_of(rest.begin(), rest.end(), [](QChar c) { return c != u'\n' && endsBlock(c); });
    if (onlyLineFeeds) {
        result.text = result.form.byteOrderMark ? rest.toString() : fileText;
        return result;
    }

    result.text.reserve(rest.size());
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < rest.size(); ++at) {
        if (!endsBlock(rest[at])) continue;
        const auto [lineBreak, length] = breakAt(rest, at);
        result.text.append(rest.mid(lineStart, at - lineStart)).append(u'\n');
        result.form.breaks.push_back(lineBreak);
        at += length - 1;
        lineStart = at + 1;
    }
    result.text.append(rest.mid(lineStart));
    result.form.lineBreak = mostFrequentLineBreak(result.form.breaks);
    keepOnlyIfMixed(result.form);
    return result;
}

FormedText fileText(const QString& text, const QString& saved, const FileForm& savedForm)
{
    FormedText result{{}, savedForm};
    const QString mark = savedForm.byteOrderMark ? QString(byteOrderMark) : QString();
    if (savedForm.breaks.empty()) {
        if (savedForm.lineBreak == LineBreak::lineFeed) {
            result.text = mark.isEmpty() ? text : mark + text;
        } else {
            result.text = mark + text;
            result.text.replace(u'\n', spelling(savedForm.lineBreak));
        }
        return result;
    }

    // Lines are matched as the review matches them: the longest common run of
    // lines. Between two matched lines, the removed and added ones are paired
    // in order, so a line edited in place keeps its own break; only added
    // lines beyond the removed ones are new.
    const QStringList savedLines = scrivlet::LineDiff::lines(saved);
    const QStringList lines = scrivlet::LineDiff::lines(text);
    std::vector<LineBreak> kept(std::size_t(lines.size()), savedForm.lineBreak);
    std::vector<bool> untouched(std::size_t(lines.size()), false);
    const auto keep = [&](qsizetype savedLine, qsizetype line) {
        const std::size_t from = std::size_t(savedLine);
        if (from < savedForm.breaks.size()) kept[std::size_t(line)] = savedForm.breaks[from];
    };
    std::vector<scrivlet::LineDiff::Match> matches = scrivlet::LineDiff::lcsMatches(savedLines, lines);
    matches.push_back({savedLines.size(), lines.size()});  // the ends, past the last lines
    scrivlet::LineDiff::Match run{0, 0};  // where the lines after the last match begin
    for (const scrivlet::LineDiff::Match& match : matches) {
        const qsizetype pairs = std::min(match.original - run.original, match.modified - run.modified);
        for (qsizetype pair = 0; pair < pairs; ++pair) keep(run.original + pair, run.modified + pair);
        if (match.modified < lines.size()) {
            keep(match.original, match.modified);
            // The saved text's last line had no break to keep: this line's is new.
            untouched[std::size_t(match.modified)] = std::size_t(match.original) < savedForm.breaks.size();
        }
        run = {match.original + 1, match.modified + 1};
    }
    kept.pop_back();  // the last line ends the text, not with a break
    // A lone CR before an empty line that ends with a line feed would be read
    // back as one CR LF, losing that line: one of the two becomes CR LF, the
    // empty line when only the other keeps a break of the file.
    for (std::size_t line = 0; line + 1 < kept.size(); ++line) {
        if (kept[line] == LineBreak::carriageReturn && kept[line + 1] == LineBreak::lineFeed &&
            lines[qsizetype(line) + 1].isEmpty()) {
            kept[untouched[line] && !untouched[line + 1] ? line + 1 : line] = LineBreak::crLineFeed;
        }
    }

    result.text.reserve(mark.size() + text.size() + qsizetype(kept.size()));
    result.text.append(mark);
    for (qsizetype line = 0; line < lines.size(); ++line) {
        result.text.append(lines[line]);
        if (std::size_t(line) < kept.size()) result.text.append(spelling(kept[std::size_t(line)]));
    }
    result.form.breaks = std::move(kept);
    keepOnlyIfMixed(result.form);
    return result;
}

}  // namespace agendo::ui
