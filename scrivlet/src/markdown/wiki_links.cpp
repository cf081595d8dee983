/*
 * Reads wiki links out of a text and resolves a page name to one of the files a resolver holds.
 * parseAll() returns each link with its trimmed parts and its range in the text. resolve() first
 * gathers the files that match the name regardless of case, then prefers one in the linking note's
 * directory, and otherwise the one with the shallowest and shortest path. slug() reduces a text to
 * lowercase letters, numbers, hyphens and underscores.
 */
#include <scrivlet/wiki_links.h>

#include "text/character_kind.h"
#include "text/path_text.h"
#include "text/unicode_regex.h"
#include "text/unicode_text.h"

#include <algorithm>

namespace scrivlet {
namespace {

// A group that took no part and one that holds only white space give the same result, so callers
// need not tell them apart.
std::optional<QString> trimmedGroup(QStringView text, const RegexMatch& match, size_t group)
{
    if (!match.tookPart(group)) return std::nullopt;
    const Range r = match.group(group);
    const QStringView part = text::trimmed(text.sliced(r.location, r.length));
    if (part.isEmpty()) return std::nullopt;
    return part.toString();
}

bool hasMarkdownExtension(QStringView name) { return name.endsWith(u".md") || name.endsWith(u".markdown"); }

// Expects file and target already lowercased, because the comparisons here are exact.
bool matchesTarget(QStringView file, QStringView target, bool targetHasExtension)
{
    // A target with a "/" must match the whole path or a tail of it that starts after a "/". "b/c"
    // matches "a/b/c.md", where the character at 5 - 3 - 1 = 1 is "/", but not "ab/c.md".
    if (target.contains(u'/')) {
        const QStringView compared = targetHasExtension ? file : path::deletingExtension(file);
        return compared == target
            || (compared.size() > target.size() && compared.endsWith(target)
                && compared[compared.size() - target.size() - 1] == u'/');
    }
    const QStringView name = path::lastComponent(file);
    return (targetHasExtension ? name : path::deletingExtension(name)) == target;
}

qsizetype componentCount(QStringView path)
{
    qsizetype count = 0;
    // Empty pieces are skipped, so "a//b" counts as 2.
    for (QStringView piece : path.tokenize(u'/', Qt::SkipEmptyParts)) {
        Q_UNUSED(piece);
        ++count;
    }
    return count;
}

// Comparing UTF-16 units would place characters beyond U+FFFF before those from U+E000 to U+FFFF,
// since surrogates have lower values.
bool scalarOrderLess(const QString& a, const QString& b)
{
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

}  // namespace

QString WikiLink::displayText() const
{
    if (alias) return *alias;
    if (heading) return page + u'#' + *heading;
    return page;
}

std::vector<WikiLink> WikiLink::parseAll(QStringView text)
{
    static const Regex regex(pattern);
    std::vector<WikiLink> links;
    for (const RegexMatch& match : RegexMatcher(regex).allMatches(text)) {
        std::optional<QString> page = trimmedGroup(text, match, 1);
        // A link without a page is left out, even if it has a heading or an alias.
        if (!page) continue;
        links.push_back({*page, trimmedGroup(text, match, 2), trimmedGroup(text, match, 3), match.range()});
    }
    return links;
}

std::optional<QString> WikiLinkResolver::resolve(QStringView page, QStringView fromDirectory) const
{
    const QString target = text::lowercased(page);
    // Only the two Markdown endings count as an extension. A page named "v1.2" is therefore
    // compared with file names whose own extension has been taken off.
    const bool targetHasExtension = hasMarkdownExtension(target);
    std::vector<qsizetype> candidates;
    // Candidates are indexes into the file list, so the result is the path in its original case,
    // not the lowercased form used for matching.
    for (qsizetype i = 0; i < files_.size(); ++i) {
        if (matchesTarget(text::lowercased(files_[i]), target, targetHasExtension)) candidates.push_back(i);
    }
    if (candidates.empty()) return std::nullopt;

    QStringView directory = fromDirectory;
    while (directory.startsWith(u'/')) directory = directory.sliced(1);
    while (directory.endsWith(u'/')) directory.chop(1);
    // A file in the linking directory wins even when another candidate has a shorter path.
    for (qsizetype i : candidates) {
        if (path::deletingLastComponent(files_[i]) == directory) return files_[i];
    }

    // Fewer components come first, then fewer characters as a reader counts them. Scalar order
    // settles the rest, so the choice between different paths does not depend on the order of the
    // list.
    auto better = [&](qsizetype x, qsizetype y) {
        const QString& a = files_[x];
        const QString& b = files_[y];
        if (componentCount(a) != componentCount(b)) return componentCount(a) < componentCount(b);
        const qsizetype lengthA = text::graphemeCount(a);
        const qsizetype lengthB = text::graphemeCount(b);
        if (lengthA != lengthB) return lengthA < lengthB;
        return scalarOrderLess(a, b);
    };
    // min_element keeps the earliest of equal candidates.
    return files_[*std::min_element(candidates.begin(), candidates.end(), better)];
}

QString WikiLinkResolver::slug(QStringView source)
{
    const QString lower = text::lowercased(source);
    QString out;
    out.reserve(lower.size());
    text::Graphemes graphemes(lower);
    while (const auto cluster = graphemes.next()) {
        const QStringView c = QStringView(lower).sliced(cluster->location, cluster->length);
        // Each space gives its own hyphen and other punctuation vanishes: "Hello, World!" becomes
        // "hello-world", and "a & b" becomes "a--b". Working by cluster keeps a letter together
        // with its combining marks.
        if (c == u" ") out += u'-';
        else if (c == u"_" || c == u"-" || text::isLetterOrNumber(c)) out += c;
    }
    return out;
}

}  // namespace scrivlet
