// Line-by-line comparison of two versions of a text as hunks that can be accepted or rejected
// one by one, the merge of those decisions, added and removed line counts, and a word-level
// comparison of two lines for highlighting.
//
// Lines and words compare as strings under Unicode canonical equivalence, without trimming or
// case folding. Comparing two texts with very little in common is capped: past about 0.1 s of
// searching, what the search has not matched by then becomes one hunk.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet {

// A maximal run of unmatched lines between two matched ones (or the start or end of the texts).
struct DiffHunk {
    qsizetype id = 0;             // position in the list that produced it, from 0
    qsizetype originalStart = 0;  // where the removed lines begin in the original
    QStringList removed;
    qsizetype modifiedStart = 0;  // where the added lines begin in the modified text
    QStringList added;            // never empty together with `removed`

    friend bool operator==(const DiffHunk&, const DiffHunk&) = default;
};

enum class HunkDecision { Pending, Accepted, Rejected };

// "pending", "accepted", "rejected": the stored form.
QString rawValue(HunkDecision decision);
std::optional<HunkDecision> hunkDecision(QStringView rawValue);

namespace LineDiff {

// Equal elements at `original` in the first sequence and `modified` in the second.
struct Match {
    qsizetype original = 0;
    qsizetype modified = 0;
    friend bool operator==(const Match&, const Match&) = default;
};

struct Segment {
    enum class Kind { Same, Removed, Added };
    Kind kind = Kind::Same;
    QString text;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct WordDiff {
    std::vector<Segment> oldSegments;  // Same and Removed, never two of one kind in a row
    std::vector<Segment> newSegments;  // Same and Added, never two of one kind in a row
    friend bool operator==(const WordDiff&, const WordDiff&) = default;
};

struct Stat {
    qsizetype added = 0;
    qsizetype removed = 0;
    friend bool operator==(const Stat&, const Stat&) = default;
};

// Split at every "\n", keeping empty pieces: "" is one empty line, "a\n" is "a" and "".
QStringList lines(QStringView text);

// A longest common subsequence: the common prefix and suffix, and between them the path of the
// greedy Myers search (on a tie the element of the first sequence is dropped first), strictly
// increasing in both indexes.
std::vector<Match> lcsMatches(const QStringList& first, const QStringList& second);

std::vector<DiffHunk> hunks(QStringView original, QStringView modified);
std::vector<DiffHunk> hunks(const QStringList& originalLines, const QStringList& modifiedLines);

// The modified text with every rejected hunk's added lines put back as its removed lines;
// pending hunks, and hunks without a decision, count as accepted. `original` is not read: the
// hunks carry its lines. Hunks out of order, overlapping or past the end are clamped to the
// part of the modified text not yet copied.
QString resolve(QStringView original, QStringView modified, const std::vector<DiffHunk>& hunks,
                const QHash<qsizetype, HunkDecision>& decisions);

// Tokens are runs of letters, numbers and "_", or any other single character.
WordDiff wordDiff(QStringView oldText, QStringView newText);

Stat stat(QStringView original, QStringView modified);

}  // namespace LineDiff
}  // namespace scrivlet

#pragma GCC visibility pop
