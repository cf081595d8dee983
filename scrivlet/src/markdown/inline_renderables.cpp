/*
 * Lists what a note shows as a picture or a formula: images, Mermaid diagrams and "$$" math, in
 * line order. A finder walks the lines using a block scan made earlier from the same text; each
 * visit handles a line or a whole block and says where to go on. Blocks are skipped as a unit, so
 * images are looked for only on lines outside code, front matter and complete math. The results
 * can be hashed by content and position.
 */
#include <scrivlet/image_naming.h>
#include <scrivlet/inline_renderables.h>
#include <scrivlet/note_text.h>

#include "html/img_tag.h"
#include "text/percent_encoding.h"
#include "text/unicode_regex.h"
#include "text/unicode_text.h"

#include <algorithm>

namespace scrivlet {

// The alternative's index goes in first, so a diagram and a formula with the same source start
// from different seeds.
size_t qHash(const InlineRenderable::Kind& kind, size_t seed)
{
    seed = qHashMulti(seed, kind.index());
    if (const auto* image = std::get_if<InlineRenderable::Image>(&kind)) return qHashMulti(seed, image->path, image->alt);
    if (const auto* mermaid = std::get_if<InlineRenderable::Mermaid>(&kind)) return qHashMulti(seed, mermaid->source);
    if (const auto* math = std::get_if<InlineRenderable::Math>(&kind)) return qHashMulti(seed, math->source);
    return seed;
}

size_t qHash(const InlineRenderable& item, size_t seed)
{
    return qHashMulti(qHash(item.kind, seed), item.lines.first, item.lines.last);
}

namespace InlineRenderables {
namespace {

bool isBlank(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return text::isWhiteSpace(c.unicode()) || text::isNewline(c.unicode()); });
}

// Keeps a view of the text and a reference to the scan, so both must outlive it. run() moves the
// result out and is good for one call.
class Finder {
public:
    Finder(QStringView text, const BlockScanner& scan)
        : text_(text), scan_(scan), lineCount_(qsizetype(scan.lineStarts.size()))
    {
    }

    std::vector<InlineRenderable> run()
    {
        for (qsizetype i = 0; i < lineCount_;) i = visit(i);
        return std::move(out_);
    }

private:
    // Handles line i and returns the next line to visit.
    qsizetype visit(qsizetype i)
    {
        // Code comes first, so "$$" or an image inside a fence is left alone.
        if (const auto block = scan_.codeBlockIndex(i)) return mermaid(i, *block);
        if (scan_.frontMatter && scan_.frontMatter->contains(i)) return scan_.frontMatter->last + 1;
        const QStringView t = text::trimmed(lineText(i));
        if (t.startsWith(u"$$")) {
            const QStringView rest = t.sliced(2);
            if (text::trimmed(rest).endsWith(u"$$")) {
                const QStringView inner = text::trimmed(rest);
                // "$$x$$" on one line gives "x". "$$$$" gives an empty source, which addMath
                // drops, yet the line is used up.
                addMath(inner.first(inner.size() - 2).toString(), {i, i});
                return i + 1;
            }
            if (const auto next = mathBlock(i, rest)) return *next;
        }
        // Also reached by a line whose "$$" never closes.
        images(i);
        return i + 1;
    }

    qsizetype mermaid(qsizetype i, qsizetype blockIndex)
    {
        const LineSpan block = scan_.codeBlocks[size_t(blockIndex)];
        const qsizetype after = block.last + 1;
        // A block whose fence opens on the last line has no content.
        if (i != block.first || block.last <= block.first) return after;
        if (text::lowercased(scan_.codeLanguages[size_t(blockIndex)]) != u"mermaid") return after;
        // The scan runs an unclosed fence to the last line; only a real closing fence counts.
        const QStringView closing = text::trimmed(lineText(block.last));
        if (!closing.startsWith(u"```") && !closing.startsWith(u"~~~")) return after;
        QStringList content;
        for (qsizetype j = block.first + 1; j < block.last; ++j) content << lineText(j).toString();
        QString source = content.join(u'\n');
        if (!isBlank(source)) out_.push_back({InlineRenderable::Mermaid{std::move(source)}, block});
        return after;
    }

    // The "$$" block the scan found opening on line i; the line after it, or nothing.
    std::optional<qsizetype> mathBlock(qsizetype i, QStringView rest)
    {
        const auto index = scan_.mathBlockIndex(i);
        if (!index) return std::nullopt;
        const LineSpan block = scan_.mathBlocks[size_t(*index)];
        if (block.first != i) return std::nullopt;
        QStringList parts;
        // For lines "$$ a", "b" and "c $$" the parts are " a", "b" and "c ", joined by line feeds;
        // a bare "$$" adds no empty first part.
        if (!isBlank(rest)) parts << rest.toString();
        for (qsizetype k = i + 1; k < block.last; ++k) parts << lineText(k).toString();
        // The scan ends a math block only at a line whose trimmed text ends in "$$", so the two
        // units cut are those.
        parts << text::trimmed(lineText(block.last)).chopped(2).toString();
        addMath(parts.join(u'\n'), block);
        return block.last + 1;
    }

    void addMath(QString source, LineSpan lines)
    {
        if (!isBlank(source)) out_.push_back({InlineRenderable::Math{std::move(source)}, lines});
    }

    void images(qsizetype i)
    {
        static const Regex markdownImage(u"!\\[([^\\]\\n]*)\\]\\(([^)\\n]+)\\)");
        static const Regex altAttribute(u"\\balt\\s*=\\s*[\"']([^\"']*)[\"']", Regex::CaseInsensitive);

        const QStringView line = lineText(i);
        if (!line.contains(u"![") && !line.contains(u"<img", Qt::CaseInsensitive)) return;
        // Dropping code spans keeps a quoted image from showing. Offsets from here on refer to
        // `s`, not to the note, so results carry the line number alone.
        const QString s = NoteText::removingCodeSpans(line);
        auto part = [&](Range r) { return QStringView(s).sliced(r.location, r.length); };

        struct Candidate {
            qsizetype start;
            InlineRenderable::Image image;
        };
        std::vector<Candidate> found;
        for (const RegexMatch& match : RegexMatcher(markdownImage).allMatches(s)) {
            QString path = ImageNaming::decodeMarkdownPath(part(match.group(2)));
            if (!path.isEmpty()) found.push_back({match.range().location, {std::move(path), part(match.group(1)).toString()}});
        }
        RegexMatcher altMatcher(altAttribute);
        html::ImgTagScanner tags(s, html::ImgTagDialect::inlineDisplay);
        for (auto tag = tags.nextTag(0); tag; tag = tags.nextTag(tag->tag.end())) {
            const QStringView src = part(tag->source);
            const auto alt = altMatcher.firstMatch(part(tag->tag));
            // A source that can't be percent-decoded is used as written, and a tag without alt
            // text gets an empty one.
            found.push_back({tag->tag.location,
                             {percent::decoded(src).value_or(src.toString()),
                              alt ? part(tag->tag).sliced(alt->group(1).location, alt->group(1).length).toString()
                                  : QString()}});
        }
        // Markdown images and tags were found in two passes; sorting by start brings them back
        // into reading order.
        std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
        for (Candidate& c : found) out_.push_back({std::move(c.image), {i, i}});
    }

    // Line k without line breaks at either end; white space kept. A scan of another text
    // (a caller's mistake) gives wrong lines but never reads outside the text.
    QStringView lineText(qsizetype k) const
    {
        if (k < 0 || k >= lineCount_) return {};
        const qsizetype n = text_.size();
        const qsizetype start = std::clamp<qsizetype>(scan_.lineStarts[size_t(k)], 0, n);
        // The start is the lower bound here, so the length can't go below zero.
        const qsizetype end = k + 1 < lineCount_ ? std::clamp<qsizetype>(scan_.lineStarts[size_t(k) + 1], start, n) : n;
        return text::trimmedNewlines(text_.sliced(start, end - start));
    }

    QStringView text_;
    const BlockScanner& scan_;
    qsizetype lineCount_;
    std::vector<InlineRenderable> out_;
};

}  // namespace

// The scan must come from this very text, since its line numbers and starts are applied to it.
std::vector<InlineRenderable> find(QStringView text, const BlockScanner& scan)
{
    return Finder(text, scan).run();
}

}  // namespace InlineRenderables
}  // namespace scrivlet
