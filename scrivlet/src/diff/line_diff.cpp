/*
 * Compares two texts by lines or by words and rebuilds a text from decisions on the differences.
 * Both comparisons go through lcsMatches, which numbers the strings, matches equal ends directly
 * and leaves the middle to the Myers search. The hunks and word segments are then the gaps between
 * successive matches, with an end marker closing the last gap. resolve walks the modified text
 * again and puts each hunk's removed or added lines in its place, so it needs hunks computed from
 * that same text.
 */
#include <scrivlet/line_diff.h>

#include "text/character_kind.h"
#include "myers_diff.h"
#include "text/unicode_text.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace scrivlet {

QString rawValue(HunkDecision decision)
{
    switch (decision) {
    case HunkDecision::Pending: return u"pending"_qs;
    case HunkDecision::Accepted: return u"accepted"_qs;
    case HunkDecision::Rejected: return u"rejected"_qs;
    }
    return {};
}

// The inverse of rawValue. The comparison is exact and case-sensitive, and other text gives
// nothing.
std::optional<HunkDecision> hunkDecision(QStringView rawValue)
{
    if (rawValue == u"pending") return HunkDecision::Pending;
    if (rawValue == u"accepted") return HunkDecision::Accepted;
    if (rawValue == u"rejected") return HunkDecision::Rejected;
    return std::nullopt;
}

namespace LineDiff {
namespace {

// Numbers strings so that canonically equivalent ones ("é" and "e" + U+0301) share a number.
class Interner {
public:
    Interner()
    {
        UErrorCode status = U_ZERO_ERROR;
        nfc_ = icu::Normalizer2::getNFCInstance(status);
        // Without the normalizer, strings are compared by their code units as they stand.
        if (U_FAILURE(status)) nfc_ = nullptr;
    }

    std::vector<std::uint64_t> ids(const QStringList& strings)
    {
        std::vector<std::uint64_t> out;
        out.reserve(size_t(strings.size()));
        for (const QString& s : strings) out.push_back(id(s));
        return out;
    }

private:
    // Numbers run from 0 in order of first appearance, so they can be compared just within one
    // Interner; both lists of a comparison must go through the same one.
    std::uint64_t id(const QString& s)
    {
        const QString key = composed(s);
        const auto found = ids_.constFind(key);
        if (found != ids_.cend()) return *found;
        const auto next = std::uint64_t(ids_.size());
        ids_.insert(key, next);
        return next;
    }

    QString composed(const QString& s) const
    {
        if (!nfc_) return s;
        UErrorCode status = U_ZERO_ERROR;
        // Borrows the buffer of s without copying, so s must outlive the alias.
        const icu::UnicodeString alias(false, reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
        if (nfc_->isNormalized(alias, status) || U_FAILURE(status)) return s;
        status = U_ZERO_ERROR;
        const icu::UnicodeString normal = nfc_->normalize(alias, status);
        if (U_FAILURE(status)) return s;
        return QString(reinterpret_cast<const QChar*>(normal.getBuffer()), normal.length());
    }

    const icu::Normalizer2* nfc_ = nullptr;
    QHash<QString, std::uint64_t> ids_;
};

// Splits into words and single clusters: "foo_1, b" gives "foo_1", ",", " " and "b". Nothing is
// dropped, so the tokens joined give the text back.
QStringList tokens(QStringView text)
{
    QStringList out;
    text::Graphemes graphemes(text);
    qsizetype wordStart = -1;
    qsizetype position = 0;
    while (const auto cluster = graphemes.next()) {
        const QStringView c = text.sliced(cluster->location, cluster->length);
        const bool wordCharacter = c == u"_" || text::isLetterOrNumber(c);
        if (wordCharacter) {
            if (wordStart < 0) wordStart = cluster->location;
        } else {
            if (wordStart >= 0) out << text.sliced(wordStart, cluster->location - wordStart).toString();
            wordStart = -1;
            out << c.toString();
        }
        position = cluster->end();
    }
    if (wordStart >= 0) out << text.sliced(wordStart, position - wordStart).toString();
    return out;
}

// Joins neighbours of the same kind, so two removed tokens in a row become one segment.
void appendMerged(std::vector<Segment>& segments, Segment::Kind kind, const QString& token)
{
    if (!segments.empty() && segments.back().kind == kind) segments.back().text += token;
    else segments.push_back({kind, token});
}

}  // namespace

// A line feed at the end yields a last empty line, so joining with line feeds restores the text
// exactly.
QStringList lines(QStringView text)
{
    QStringList out;
    for (QStringView line : text.split(u'\n')) out << line.toString();
    return out;
}

// The pairs ascend in both lists, which the callers' gap walks depend on. The Myers search works
// under a budget, so for very different inputs there may be fewer pairs than the longest common
// subsequence has.
std::vector<Match> lcsMatches(const QStringList& first, const QStringList& second)
{
    Interner interner;
    const std::vector<std::uint64_t> a = interner.ids(first);
    const std::vector<std::uint64_t> b = interner.ids(second);
    const auto n = qsizetype(a.size());
    const auto m = qsizetype(b.size());

    qsizetype prefix = 0;
    while (prefix < n && prefix < m && a[size_t(prefix)] == b[size_t(prefix)]) ++prefix;
    // The suffix may not reach into the prefix, or an element would be matched twice: for "a", "a"
    // against "a" the prefix takes 1 and leaves the suffix 0.
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && a[size_t(n - 1 - suffix)] == b[size_t(m - 1 - suffix)]) ++suffix;

    const std::span<const std::uint64_t> middleA(a.data() + prefix, size_t(n - prefix - suffix));
    const std::span<const std::uint64_t> middleB(b.data() + prefix, size_t(m - prefix - suffix));
    const std::vector<myers::Match> middle = myers::matches(
        middleA, middleB, myers::defaultLimits(std::ptrdiff_t(middleA.size()), std::ptrdiff_t(middleB.size())));

    std::vector<Match> out;
    out.reserve(size_t(prefix + suffix) + middle.size());
    for (qsizetype k = 0; k < prefix; ++k) out.push_back({k, k});
    // The search counted from the start of the middle, so its indexes are moved past the prefix.
    for (const myers::Match& match : middle) out.push_back({match.first + prefix, match.second + prefix});
    for (qsizetype k = 0; k < suffix; ++k) out.push_back({n - suffix + k, m - suffix + k});
    return out;
}

std::vector<DiffHunk> hunks(QStringView original, QStringView modified)
{
    return hunks(lines(original), lines(modified));
}

std::vector<DiffHunk> hunks(const QStringList& originalLines, const QStringList& modifiedLines)
{
    std::vector<Match> matches = lcsMatches(originalLines, modifiedLines);
    // A match just past both ends closes a difference that runs to the last line.
    matches.push_back({originalLines.size(), modifiedLines.size()});
    std::vector<DiffHunk> out;
    qsizetype e = 0;
    qsizetype f = 0;
    for (const Match& match : matches) {
        // e and f are the first lines not yet covered. For a, b, c against a, x, c the match (2,
        // 2) finds both at 1, giving hunk 0 with b removed and x added; the end marker (3, 3) then
        // finds no gap.
        if (e < match.original || f < match.modified) {
            out.push_back({qsizetype(out.size()), e, originalLines.mid(e, match.original - e), f,
                           modifiedLines.mid(f, match.modified - f)});
        }
        e = match.original + 1;
        f = match.modified + 1;
    }
    return out;
}

// Lines outside the hunks come from the modified text, even where the original spells them with
// other, canonically equivalent characters.
QString resolve(QStringView original, QStringView modified, const std::vector<DiffHunk>& hunks,
                const QHash<qsizetype, HunkDecision>& decisions)
{
    Q_UNUSED(original);
    const QStringList lines = LineDiff::lines(modified);
    QStringList out;
    qsizetype copied = 0;
    for (const DiffHunk& hunk : hunks) {
        // Clamping keeps the copy from going backwards or past the end when hunks overlap or lie
        // out of range.
        const qsizetype start = std::clamp(hunk.modifiedStart, copied, lines.size());
        out += lines.mid(copied, start - copied);
        // A hunk that is pending or has no decision counts as accepted.
        const bool rejected = decisions.value(hunk.id, HunkDecision::Accepted) == HunkDecision::Rejected;
        out += rejected ? hunk.removed : hunk.added;
        copied = std::clamp(hunk.modifiedStart + hunk.added.size(), copied, lines.size());
    }
    out += lines.mid(copied);
    return out.join(u'\n');
}

// For "a cat" and "a dog" the old side gets "a " as same and "cat" as removed, the new side "a "
// as same and "dog" as added.
WordDiff wordDiff(QStringView oldText, QStringView newText)
{
    const QStringList oldTokens = tokens(oldText);
    const QStringList newTokens = tokens(newText);
    std::vector<Match> matches = lcsMatches(oldTokens, newTokens);
    matches.push_back({oldTokens.size(), newTokens.size()});

    WordDiff out;
    qsizetype i = 0;
    qsizetype j = 0;
    for (size_t index = 0; index < matches.size(); ++index) {
        const Match match = matches[index];
        for (; i < match.original; ++i) appendMerged(out.oldSegments, Segment::Kind::Removed, oldTokens[i]);
        for (; j < match.modified; ++j) appendMerged(out.newSegments, Segment::Kind::Added, newTokens[j]);
        // The end marker has no tokens behind it, so reading them there would run out of bounds.
        if (index + 1 < matches.size()) {
            // Each side keeps its own spelling, since matched tokens may differ in code units.
            appendMerged(out.oldSegments, Segment::Kind::Same, oldTokens[match.original]);
            appendMerged(out.newSegments, Segment::Kind::Same, newTokens[match.modified]);
        }
        i = match.original + 1;
        j = match.modified + 1;
    }
    return out;
}

// A changed line counts on both sides: one line replaced by two gives 2 added and 1 removed.
Stat stat(QStringView original, QStringView modified)
{
    Stat out;
    for (const DiffHunk& hunk : hunks(original, modified)) {
        out.added += hunk.added.size();
        out.removed += hunk.removed.size();
    }
    return out;
}

}  // namespace LineDiff
}  // namespace scrivlet
