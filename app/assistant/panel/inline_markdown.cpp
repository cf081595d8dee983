/*
 * Turns one line into styled runs in three passes over a shared node list. scan walks the
 * characters from left to right and appends nodes for text, code, links, brackets and delimiter
 * runs. A closing bracket followed by a destination resolves the emphasis inside it at once;
 * processEmphasis then pairs the delimiter runs that are left and records spans. runs sweeps those
 * spans over the nodes and joins neighbours that look alike. Nodes are appended but not inserted
 * or removed, so the indexes held by brackets and spans stay valid.
 */
#include "assistant/panel/inline_markdown.h"

#include <array>
#include <bit>
#include <map>
#include <optional>
#include <vector>

namespace agendo::ui {
namespace {

// One per bit of InlineRun::Style, whose values 1, 2, 4 and 8 are bits 0 to 3. runs sizes its
// counters by it, so a new style needs it raised.
constexpr unsigned styleCount = 4;

// A piece of the line's text. A delimiter run keeps its characters in text, so one that finds no
// partner is shown as typed.
struct Node {
    QString text;
    QString link;
    // A run of `*`, `_` or `~` still able to open or close a span.
    QChar delimiter;
    // What is left of the run after earlier matches. originalCount keeps the full length, which
    // the rule of three and the openersBottom slots go by.
    int count = 0;
    int originalCount = 0;
    bool canOpen = false;
    bool canClose = false;
    bool isCode = false;
    // A link's opening bracket: text after it starts a node of its own.
    bool sealed = false;
};

// A range of node indexes, not characters, between an opener and its closer; both delimiter nodes
// stay outside it.
struct Span {
    qsizetype from;
    qsizetype to;  // exclusive
    unsigned style;
};

bool isSpace(QChar c)
{
    return c.isSpace();
}

// Symbols such as $ and + count as punctuation here, which QChar::isPunct alone leaves out.
bool isPunct(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

// What a backslash can escape. The symbol test matters: Unicode files the backtick, < and ~ under
// symbols.
bool isAsciiPunct(QChar c)
{
    return c.unicode() < 128 && (c.isPunct() || c.isSymbol());
}

class Parser {
public:
    explicit Parser(QStringView line) : line_(line) {}

    // Good for one call: nodes and spans collect in the members, so a second call would add to the
    // first.
    QList<InlineRun> run()
    {
        scan();
        processEmphasis(0);
        return runs();
    }

private:
    // Joins literal text to the last node if that is plain. A delimiter run must not grow, as
    // matching cuts characters off its text by count; code and links must not, as their style or
    // address would spread to what follows.
    void text(QString s)
    {
        if (s.isEmpty()) return;
        if (!nodes_.empty() && nodes_.back().delimiter.isNull() && !nodes_.back().isCode &&
            !nodes_.back().sealed && nodes_.back().link.isEmpty()) {
            nodes_.back().text += s;
            return;
        }
        nodes_.push_back(Node{std::move(s)});
    }

    void scan()
    {
        qsizetype i = 0;
        const qsizetype n = line_.size();
        while (i < n) {
            const QChar c = line_[i];
            // A backslash before anything else, or at the end of the line, falls to the last
            // branch and is shown.
            if (c == u'\\' && i + 1 < n && isAsciiPunct(line_[i + 1])) {
                text(line_[i + 1]);
                i += 2;
            } else if (c == u'`') {
                i = codeSpan(i);
            } else if (c == u'<') {
                i = autolink(i);
            } else if (c == u'[') {
                // The bracket stores the index its node is about to get, so closeBracket can find
                // the label from the next index on.
                brackets_.push_back({static_cast<qsizetype>(nodes_.size()), true});
                Node node{QStringLiteral("[")};
                node.sealed = true;
                nodes_.push_back(std::move(node));
                ++i;
            } else if (c == u']') {
                i = closeBracket(i);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                i = delimiterRun(i);
            } else {
                // Starting one past i keeps the loop moving even when the character is itself a
                // special one, such as a backslash that escapes nothing.
                qsizetype end = i + 1;
                while (end < n && !QStringView(u"\\`<[]*_~").contains(line_[end])) ++end;
                text(line_.sliced(i, end - i).toString());
                i = end;
            }
        }
    }

    // The backtick runs of the line, each with the next run of the same width:
    // found once, so a line of many unmatched backticks stays linear.
    void findBacktickRuns()
    {
        for (qsizetype i = 0; i < line_.size();) {
            if (line_[i] != u'`') {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < line_.size() && line_[end] == u'`') ++end;
            ticks_.push_back({i, end - i, -1});
            i = end;
        }
        // Walking backwards, the map holds the nearest later run of each width. In "`a``b`" the
        // runs have widths 1, 2 and 1: the first gets index 2 as its next, the other two get -1.
        std::map<qsizetype, qsizetype> nextOfWidth;
        for (qsizetype k = qsizetype(ticks_.size()) - 1; k >= 0; --k) {
            Ticks& run = ticks_[std::size_t(k)];
            const auto next = nextOfWidth.find(run.width);
            run.next = next == nextOfWidth.end() ? -1 : next->second;
            nextOfWidth[run.width] = k;
        }
    }

    qsizetype codeSpan(qsizetype start)
    {
        if (ticks_.empty()) findBacktickRuns();
        while (ticks_[std::size_t(tick_)].start < start) ++tick_;
        const Ticks& open = ticks_[std::size_t(tick_)];
        const qsizetype from = open.start + open.width;
        if (open.next < 0) {
            text(line_.sliced(start, open.width).toString());
            return from;
        }
        const Ticks& close = ticks_[std::size_t(open.next)];
        QString code = line_.sliced(from, close.start - from).toString();
        // One space comes off each end, which lets code begin or end with a backtick: "`` `a` ``"
        // gives "`a`". Content made of spaces alone is kept whole.
        if (code.size() >= 2 && code.front() == u' ' && code.back() == u' ' && !code.trimmed().isEmpty())
            code = code.sliced(1, code.size() - 2);
        Node node{std::move(code)};
        node.isCode = true;
        nodes_.push_back(std::move(node));
        return close.start + close.width;
    }

    qsizetype autolink(qsizetype start)
    {
        // The next ">" is looked for once per ">", not once per "<".
        if (nextGreater_ <= start) {
            // When no ">" is left the line's size is stored, which is past every start, so later
            // calls skip the search.
            nextGreater_ = line_.indexOf(u'>', start + 1);
            if (nextGreater_ < 0) nextGreater_ = line_.size();
        }
        const qsizetype close = nextGreater_ < line_.size() ? nextGreater_ : -1;
        if (close > start + 1) {
            const QStringView inside = line_.sliced(start + 1, close - start - 1);
            const qsizetype colon = inside.indexOf(u':');
            // The colon's index is the scheme's length: 5 for "https:", within the 2 to 32
            // allowed. The loop then checks the scheme's characters and turns down spaces, "<" and
            // control characters anywhere.
            bool valid = colon >= 2 && colon <= 32 && inside[0].isLetter() && inside[0].unicode() < 128;
            for (qsizetype k = 0; valid && k < inside.size(); ++k) {
                const QChar c = inside[k];
                valid = !isSpace(c) && c != u'<' && c.unicode() >= 0x20;
                if (k > 0 && k < colon) {
                    valid = valid && c.unicode() < 128 &&
                            (c.isLetterOrNumber() || c == u'+' || c == u'.' || c == u'-');
                }
            }
            if (valid) {
                const QString address = inside.toString();
                if (isWebLink(QUrl(address))) {
                    Node node{address};
                    node.link = address;
                    nodes_.push_back(std::move(node));
                } else {
                    text(line_.sliced(start, close - start + 1).toString());
                }
                return close + 1;
            }
        }
        text(QStringLiteral("<"));
        return start + 1;
    }

    qsizetype delimiterRun(qsizetype start)
    {
        const QChar c = line_[start];
        qsizetype end = start;
        while (end < line_.size() && line_[end] == c) ++end;
        // The ends of the line count as spaces. A run is left-flanking when it leans on the text
        // after it and so may open, right-flanking when it leans on the text before it and so may
        // close.
        const QChar before = start > 0 ? line_[start - 1] : QChar(u' ');
        const QChar after = end < line_.size() ? line_[end] : QChar(u' ');
        const bool left = !isSpace(after) && (!isPunct(after) || isSpace(before) || isPunct(before));
        const bool right = !isSpace(before) && (!isPunct(before) || isSpace(after) || isPunct(after));
        Node node{line_.sliced(start, end - start).toString()};
        node.delimiter = c;
        node.count = node.originalCount = static_cast<int>(end - start);
        // In "a_b_c" both runs flank on both sides with no punctuation beside them, so neither
        // opens or closes and the name stays whole; with "*" in their place, b would be
        // emphasised.
        if (c == u'_') {
            node.canOpen = left && (!right || isPunct(before));
            node.canClose = right && (!left || isPunct(after));
        } else {
            node.canOpen = left;
            node.canClose = right;
        }
        // Longer tilde runs stay literal. processEmphasis relies on it: lengths 1 and 2 fall into
        // different slots, while a length of 4 would share one with 1.
        if (c == u'~' && node.count > 2) node.canOpen = node.canClose = false;
        nodes_.push_back(std::move(node));
        return end;
    }

    // A link's destination and optional title after "]": the index after ")", or none.
    std::optional<qsizetype> destination(qsizetype open, QString& target) const
    {
        qsizetype i = open + 1;
        const qsizetype n = line_.size();
        auto skipSpaces = [&] {
            while (i < n && isSpace(line_[i])) ++i;
        };
        skipSpaces();
        // The angle form may hold spaces but no further "<".
        if (i < n && line_[i] == u'<') {
            const qsizetype close = line_.indexOf(u'>', i + 1);
            if (close < 0 || line_.sliced(i + 1, close - i - 1).contains(u'<')) return std::nullopt;
            target = line_.sliced(i + 1, close - i - 1).toString();
            i = close + 1;
        } else {
            const qsizetype from = i;
            // Counts open parentheses so that balanced ones belong to the address: for "(a(b)c)"
            // the target is "a(b)c", and the loop stops at the last ")", met at depth 0.
            int depth = 0;
            while (i < n && !isSpace(line_[i]) && line_[i].unicode() >= 0x20) {
                if (line_[i] == u'\\' && i + 1 < n) {
                    i += 2;
                    continue;
                }
                if (line_[i] == u'(') ++depth;
                if (line_[i] == u')' && depth-- == 0) break;
                ++i;
            }
            target = line_.sliced(from, i - from).toString();
        }
        const qsizetype beforeTitle = i;
        skipSpaces();
        // A title needs a space before it. It is checked for its closing mark and then dropped, as
        // runs have no place for it.
        if (i < n && i > beforeTitle && QStringView(u"\"'(").contains(line_[i])) {
            const QChar close = line_[i] == u'(' ? QChar(u')') : line_[i];
            const qsizetype end = line_.indexOf(close, i + 1);
            if (end < 0) return std::nullopt;
            i = end + 1;
            skipSpaces();
        }
        if (i >= n || line_[i] != u')') return std::nullopt;
        return i + 1;
    }

    // Each "]" uses up the latest "[", whether or not a link comes of it. Without a usable
    // destination both brackets stay as text and scanning goes on right after the "]".
    qsizetype closeBracket(qsizetype at)
    {
        if (brackets_.empty()) {
            text(QStringLiteral("]"));
            return at + 1;
        }
        const Bracket opener = brackets_.back();
        brackets_.pop_back();
        QString target;
        const std::optional<qsizetype> after =
            opener.active && at + 1 < line_.size() && line_[at + 1] == u'(' ? destination(at + 1, target)
                                                                              : std::nullopt;
        if (!after) {
            text(QStringLiteral("]"));
            return at + 1;
        }
        // Emphasis in the label is settled before the delimiters there are cleared below. After
        // that, a "*" outside cannot pair with one inside, so no span crosses the link's edge.
        processEmphasis(opener.node + 1);
        const bool web = isWebLink(QUrl(target));
        for (qsizetype k = opener.node + 1; k < static_cast<qsizetype>(nodes_.size()); ++k) {
            nodes_[k].delimiter = QChar();
            if (web) nodes_[k].link = target;
        }
        if (!web) {
            // Not a link here: shown as written, target and all.
            Node rest{line_.sliced(at, *after - at).toString()};
            rest.sealed = true;
            nodes_.push_back(std::move(rest));
            return *after;
        }
        // Hides the "[" by emptying its node, which runs skips; removing the node would shift the
        // stored indexes.
        nodes_[opener.node].text.clear();
        // No links inside links.
        for (Bracket& earlier : brackets_) earlier.active = false;
        return *after;
    }

    // CommonMark's emphasis pass over the delimiter runs from `bottom` on.
    void processEmphasis(qsizetype bottom)
    {
        // Per character, closer length mod 3 and whether the closer can open:
        // below this no opener was found before, so none is looked for again.
        std::array<qsizetype, 18> openersBottom;
        openersBottom.fill(bottom);
        for (qsizetype closer = bottom; closer < static_cast<qsizetype>(nodes_.size()); ++closer) {
            Node& c = nodes_[closer];
            if (c.delimiter.isNull() || !c.canClose || c.count == 0) continue;
            const int kind = c.delimiter == u'*' ? 0 : c.delimiter == u'_' ? 1 : 2;
            // Six slots per character. A "_" run of length 4 that can also open gets 1 * 6 + 1 * 2
            // + 1 = 9.
            const std::size_t slot = std::size_t(kind * 6 + (c.originalCount % 3) * 2 + (c.canOpen ? 1 : 0));
            bool found = false;
            qsizetype opener = closer - 1;
            for (; opener >= openersBottom[slot]; --opener) {
                const Node& o = nodes_[opener];
                if (o.delimiter != c.delimiter || !o.canOpen || o.count == 0) continue;
                // Tildes pair only at equal length. For the others the rule of three applies: in
                // "*foo**bar*" the middle run could open and close, and 1 + 2 is a multiple of 3,
                // so it pairs with neither end and the outer two match.
                if (kind == 2) {
                    if (o.count != c.count) continue;
                } else if ((o.canClose || c.canOpen) && (o.originalCount + c.originalCount) % 3 == 0 &&
                           !(o.originalCount % 3 == 0 && c.originalCount % 3 == 0)) {
                    continue;
                }
                found = true;
                break;
            }
            if (!found) {
                // The search may stop here next time. The closer itself stays in reach, since it
                // may still serve as an opener; if it can't open, it becomes plain text.
                openersBottom[slot] = closer;
                if (!c.canOpen) c.delimiter = QChar();
                continue;
            }
            Node& o = nodes_[opener];
            // Two characters are taken where both sides have them. "***a***" matches first as
            // strong with 2, then as emphasis with the 1 left on each side, so a ends with styles
            // 1 + 2 = 3.
            const int used = kind == 2 ? c.count : (o.count >= 2 && c.count >= 2 ? 2 : 1);
            const unsigned style =
                kind == 2 ? InlineRun::strikethrough : used == 2 ? InlineRun::strong : InlineRun::emphasis;
            spans_.push_back({opener + 1, closer, style});
            o.count -= used;
            c.count -= used;
            o.text.chop(used);
            c.text.remove(0, used);
            // Runs between the two are out of play, so spans nest and don't cross: in "*a _b* c_"
            // both underscores stay literal.
            for (qsizetype k = opener + 1; k < closer; ++k) nodes_[k].delimiter = QChar();
            if (o.count == 0) o.delimiter = QChar();
            // Stepping back cancels the loop's increment, so the rest of this closer looks for
            // another opener.
            if (c.count > 0) --closer;
            else c.delimiter = QChar();
        }
    }

    QList<InlineRun> runs() const
    {
        // Styles by sweeping the matched spans: linear in spans and nodes.
        const std::size_t size = nodes_.size();
        // Holds changes, not depths: a span from 1 to 2 adds one at node 1 and takes it off at
        // node 2, and the running sum in open gives the depth at each node.
        std::vector<std::array<int, styleCount>> depth(size + 1, std::array<int, styleCount>{});
        for (const Span& span : spans_) {
            const std::size_t bit = std::size_t(std::countr_zero(span.style));
            ++depth[std::size_t(span.from)][bit];
            --depth[std::size_t(span.to)][bit];
        }
        std::array<int, styleCount> open{};
        QList<InlineRun> result;
        for (std::size_t k = 0; k < size; ++k) {
            unsigned styles = 0;
            for (std::size_t bit = 0; bit < styleCount; ++bit) {
                open[bit] += depth[k][bit];
                if (open[bit] > 0) styles |= 1u << bit;
            }
            const Node& node = nodes_[k];
            if (node.isCode) styles |= InlineRun::code;
            // Skipped only after the sums are updated, because a span can start or end at an
            // emptied node.
            if (node.text.isEmpty()) continue;
            if (!result.isEmpty() && result.back().styles == styles && result.back().link == node.link) {
                result.back().text += node.text;
            } else {
                result.append(InlineRun{node.text, styles, node.link});
            }
        }
        return result;
    }

    struct Bracket {
        qsizetype node;
        bool active;
    };
    struct Ticks {
        qsizetype start;
        qsizetype width;
        // The index of the next run of the same width, or -1.
        qsizetype next;
    };

    QStringView line_;
    std::vector<Node> nodes_;
    std::vector<Bracket> brackets_;
    std::vector<Span> spans_;
    std::vector<Ticks> ticks_;
    qsizetype tick_ = 0;
    qsizetype nextGreater_ = -1;
};

}  // namespace

QList<InlineRun> inlineMarkdown(QStringView line)
{
    return Parser(line).run();
}

// A host is required as well, so "https:page" is refused despite its scheme. An empty or relative
// address fails too, having no scheme.
bool isWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

}  // namespace agendo::ui
