/*
 * Compiles queries, lists their matches and builds replaced text, all from arguments alone, so
 * that findMatchesIn can run on a worker as well as on the main thread. The model uses the listed
 * ranges for marks and single replacements, while replaceEveryMatch runs over the text by itself.
 */
#include "views/find/find_search.h"

namespace agendo::ui {

using scrivlet::Range;

QRegularExpression findPattern(const QString& query, FindOptions options)
{
    QString body = options.useRegex ? query : QRegularExpression::escape(query);
    // The group holds alternatives together: without it, "cat|dog" would read as \bcat or dog\b.
    if (options.wholeWord) body = QStringLiteral("\\b(?:") + body + QStringLiteral(")\\b");
    QRegularExpression::PatternOptions flags =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase) flags |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(body, flags);
}

std::optional<QRegularExpression> searchTextPattern(const QString& searchText)
{
    // Line breaks are not trimmed: they stay part of the text searched for.
    auto isBlank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    qsizetype from = 0;
    qsizetype to = searchText.size();
    while (from < to && isBlank(searchText[from])) ++from;
    while (to > from && isBlank(searchText[to - 1])) --to;
    if (from == to) return std::nullopt;
    return QRegularExpression(QRegularExpression::escape(searchText.mid(from, to - from)),
                              QRegularExpression::CaseInsensitiveOption);
}

std::vector<Range> findMatchesIn(const QRegularExpression& pattern, const QString& text, const std::atomic_bool* cancel)
{
    std::vector<Range> matches;
    if (!pattern.isValid()) return matches;
    QRegularExpressionMatchIterator found = pattern.globalMatch(text);
    while (found.hasNext()) {
        // Tested between matches, so a single slow match runs to its end. The caller must check
        // the flag itself, as the list may be partial.
        if (cancel && cancel->load(std::memory_order_relaxed)) break;
        QRegularExpressionMatch match = found.next();
        // A pattern such as x* also matches empty places, which leave nothing to mark.
        if (match.capturedLength() > 0) matches.push_back({match.capturedStart(), match.capturedLength()});
    }
    return matches;
}

QString expandTemplate(const QString& replacementTemplate, const QRegularExpressionMatch& match)
{
    QString out;
    const int groups = match.lastCapturedIndex();
    const int available = match.regularExpression().captureCount();
    for (qsizetype i = 0; i < replacementTemplate.size(); ++i) {
        QChar c = replacementTemplate[i];
        // "\$1" gives the plain text $1; a backslash at the very end stays.
        if (c == u'\\' && i + 1 < replacementTemplate.size()) {
            out += replacementTemplate[++i];
        } else if (c == u'$' && i + 1 < replacementTemplate.size() && replacementTemplate[i + 1].isDigit()) {
            // With 3 groups, "$12" is group 1 followed by a 2, since 12 exceeds 3; with 12 groups
            // it is group 12.
            int group = replacementTemplate[++i].digitValue();
            // Further digits join while they still name a group of the pattern.
            while (i + 1 < replacementTemplate.size() && replacementTemplate[i + 1].isDigit()
                   && group * 10 + replacementTemplate[i + 1].digitValue() <= available)
                group = group * 10 + replacementTemplate[++i].digitValue();
            // A group that took no part in the match adds nothing; $0 is the whole match.
            if (group <= groups) out += match.captured(group);
        } else {
            out += c;
        }
    }
    return out;
}

QString replaceEveryMatch(const QRegularExpression& pattern, const QString& text, const QString& replacement,
                          bool literal)
{
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator found = pattern.globalMatch(text);
    while (found.hasNext()) {
        QRegularExpressionMatch match = found.next();
        // Copies the stretch since the last match: "a1b2" with \d and "#" grows to "a#", then
        // "a#b#".
        out += QStringView(text).mid(copied, match.capturedStart() - copied);
        out += literal ? replacement : expandTemplate(replacement, match);
        copied = match.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    return out;
}

}  // namespace agendo::ui
