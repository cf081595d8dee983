// The find bar's searching, apart from any view: the pattern of a query and its options,
// every match in a text, replacement templates ("$1" for a group, "\" making the next
// character literal) and the text after replacing every match. Pure functions, safe on any thread.
#pragma once

#include <scrivlet/range.h>

#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

namespace agendo::ui {

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool useRegex = false;
};

// The query as a pattern: literal unless `useRegex`, wrapped in word boundaries for
// `wholeWord`, lines as anchors. The result may be invalid (a bad regular expression).
QRegularExpression findPattern(const QString& query, FindOptions options);
// The sidebar's search text as a literal, case-insensitive pattern; empty when it holds only
// blanks (line breaks count as text).
std::optional<QRegularExpression> searchTextPattern(const QString& searchText);

// The non-empty matches in `text`, in order. Stops early, returning what it has, once `cancel`
// is set.
std::vector<scrivlet::Range> findMatchesIn(const QRegularExpression& pattern, const QString& text,
                                           const std::atomic_bool* cancel = nullptr);

// The template with "$n" replaced by group n of the match (as many digits as name a group;
// a group that does not exist gives nothing) and "\x" by x.
QString expandTemplate(const QString& replacementTemplate, const QRegularExpressionMatch& match);

// The text with every match, empty ones included, replaced by the template (`literal`: by the
// replacement as it stands).
QString replaceEveryMatch(const QRegularExpression& pattern, const QString& text, const QString& replacement,
                          bool literal);

}  // namespace agendo::ui
