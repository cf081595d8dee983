// Renders the element tree of pasted HTML as Markdown. Recursion follows the tree, whose depth
// the parser bounds (Parser::maxDepth).
#include <scrivlet/html_markdown.h>
#include <scrivlet/markdown_table.h>

#include "html/html_parser.h"
#include "text/unicode_text.h"

#include <QSet>
#include <QStringList>

#include <unicode/uchar.h>

namespace scrivlet::HTMLMarkdown {
namespace {

constexpr char16_t lineSeparator = 0x2028;
constexpr char16_t noBreakSpace = 0x00A0;

bool isBlockName(const QString& name)
{
    static const QSet<QString> names = {
        u"p"_qs,       u"div"_qs,        u"section"_qs, u"article"_qs, u"header"_qs,  u"footer"_qs,
        u"main"_qs,    u"aside"_qs,      u"nav"_qs,     u"h1"_qs,      u"h2"_qs,      u"h3"_qs,
        u"h4"_qs,      u"h5"_qs,         u"h6"_qs,      u"ul"_qs,      u"ol"_qs,      u"li"_qs,
        u"blockquote"_qs, u"pre"_qs,     u"table"_qs,   u"hr"_qs,      u"figure"_qs,  u"figcaption"_qs,
        u"dl"_qs,      u"dt"_qs,         u"dd"_qs,      u"address"_qs, u"details"_qs, u"summary"_qs,
    };
    return names.contains(name);
}

bool isSpaceOrNewline(char16_t c) { return text::isWhiteSpace(c) || text::isNewline(c); }


bool isUnicodeWhiteSpaceOnly(QStringView s)
{
    for (char32_t c : s.toUcs4()) {
        if (!u_isUWhiteSpace(UChar32(c))) return false;
    }
    return true;
}

// "^[0-9]+\. ": a numbered list item line.
bool startsWithNumberedMarker(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    return i > 0 && s.sliced(i).startsWith(u". ");
}

// A whole signed decimal integer within 64 bits ("+3", "-2", "7"), else nothing.
std::optional<qint64> parseStart(QStringView s)
{
    const bool negative = s.startsWith(u'-');
    if (negative || s.startsWith(u'+')) s = s.sliced(1);
    if (s.isEmpty()) return std::nullopt;
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 value = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const quint64 digit = c.unicode() - u'0';
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? qint64(0 - value) : qint64(value);
}

// Script-running link targets are dropped however they are disguised: browsers ignore case,
// leading white space and control characters, and tabs and line breaks anywhere in a scheme.
bool isUnsafeLink(QStringView href)
{
    QString scheme;
    for (QChar c : href) {
        const char16_t u = c.unicode();
        if (scheme.isEmpty() && (u <= 0x20 || c.category() == QChar::Other_Control || isSpaceOrNewline(u))) continue;
        if (u == u'\t' || u == u'\n' || u == u'\r') continue;
        if (u == u':') break;
        scheme += c.toLower();
        if (scheme.size() > 10) return false;
    }
    return scheme == u"javascript" || scheme == u"vbscript" || scheme == u"data";
}

// Runs of spaces, tabs, CR and LF (U+00A0 included) become one space; a line separator with
// at most one space on either side becomes a line feed.
QString normalizedInline(QStringView joined)
{
    QString collapsed;
    collapsed.reserve(joined.size());
    bool inRun = false;
    for (QChar c : joined) {
        const char16_t u = c.unicode();
        const bool space = u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == noBreakSpace;
        if (space && inRun) continue;
        inRun = space;
        collapsed += space ? QChar(u' ') : c;
    }
    QString out;
    out.reserve(collapsed.size());
    const qsizetype n = collapsed.size();
    for (qsizetype i = 0; i < n; ++i) {
        const bool spaceThenBreak = collapsed[i] == u' ' && i + 1 < n && collapsed[i + 1] == lineSeparator;
        if (!spaceThenBreak && collapsed[i] != lineSeparator) {
            out += collapsed[i];
            continue;
        }
        if (spaceThenBreak) ++i;
        out += u'\n';
        if (i + 1 < n && collapsed[i + 1] == u' ') ++i;
    }
    return text::trimmedNewlines(text::trimmed(out)).toString();
}

// Every line of the text with `prefix` before it (`emptyPrefix` before an empty line).
QString prefixedLines(QStringView text, QStringView prefix, QStringView emptyPrefix)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    bool first = true;
    for (QStringView line : text.split(u'\n')) {
        if (!first) out += u'\n';
        first = false;
        out += line.isEmpty() ? emptyPrefix : prefix;
        out += line;
    }
    return out;
}

QString indent(QStringView text) { return prefixedLines(text, u"    ", u""); }

// Three or more line feeds in a row become two.
QString withBlankLinesCollapsed(QStringView s)
{
    QString out;
    out.reserve(s.size());
    qsizetype run = 0;
    for (QChar c : s) {
        run = c == u'\n' ? run + 1 : 0;
        if (run <= 2) out += c;
    }
    return out;
}

class Renderer {
public:
    Renderer(const Tree& tree, std::optional<qsizetype> tableWidth) : tableWidth_(tableWidth)
    {
        // Children are made after their parents, so one backward pass settles every subtree.
        containsBlock_.assign(size_t(tree.size()), false);
        for (qsizetype i = tree.size() - 1; i >= 0; --i) {
            for (const Node* child : tree.node(i).children) {
                if (isBlockName(child->name) || containsBlock_[size_t(child->index)]) {
                    containsBlock_[size_t(i)] = true;
                    break;
                }
            }
        }
    }

    std::vector<Image> images;

    QStringList blocks(const std::vector<const Node*>& nodes)
    {
        QStringList out;
        std::vector<const Node*> run;
        auto flush = [&] {
            if (run.empty()) return;
            QString inlineRun = inlineText(run);
            if (!inlineRun.isEmpty()) out.append(std::move(inlineRun));
            run.clear();
        };
        for (const Node* node : nodes) {
            if (node->isText() || !(isBlockName(node->name) || containsBlock(*node))) {
                run.push_back(node);
                continue;
            }
            flush();
            out.append(block(*node));
        }
        flush();
        return out;
    }

private:
    bool containsBlock(const Node& node) const { return containsBlock_[size_t(node.index)]; }

    QStringList block(const Node& node)
    {
        const QString& name = node.name;
        if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6') {
            QString title = inlineText(node.children).replace(u'\n', u' ');
            if (title.isEmpty()) return {};
            return {QString(name[1].unicode() - u'0', u'#') + u' ' + title};
        }
        if (name == u"ul" || name == u"ol") return nonEmpty(list(node, name == u"ol"));
        if (name == u"li") return nonEmpty(listItem(node, u"- "));
        if (name == u"blockquote") return nonEmpty(quote(node));
        if (name == u"pre") return nonEmpty(fencedCode(node));
        if (name == u"hr") return {u"---"_qs};
        if (name == u"table") return nonEmpty(table(node));
        return blocks(node.children);
    }

    static QStringList nonEmpty(QString text) { return text.isEmpty() ? QStringList{} : QStringList{std::move(text)}; }

    QString quote(const Node& node)
    {
        const QString inner = blocks(node.children).join(u"\n\n");
        if (inner.isEmpty()) return {};
        return prefixedLines(inner, u"> ", u">");
    }

    QString fencedCode(const Node& node)
    {
        QString raw;
        appendRawText(node, raw);
        const QStringView code = text::trimmedNewlines(raw);
        if (code.isEmpty()) return {};
        const QStringView fence = code.contains(u"```") ? u"~~~" : u"```";
        return text::concat(fence, u"\n", code, u"\n", fence);
    }

    QString list(const Node& node, bool ordered)
    {
        // 128 bits: a start near the 64-bit limit plus any number of items still prints right.
        __int128 counter = 1;
        if (const auto start = node.attribute(u"start")) counter = parseStart(*start).value_or(1);
        QStringList lines;
        for (const Node* child : node.children) {
            if (child->name == u"li") {
                const QString marker = ordered ? number(counter) + u". "_qs : u"- "_qs;
                QString item = listItem(*child, marker);
                if (item.isEmpty()) continue;
                lines.append(std::move(item));
                ++counter;
            } else if (child->name == u"ul" || child->name == u"ol") {
                const QString nested = list(*child, child->name == u"ol");
                if (!nested.isEmpty()) lines.append(indent(nested));
            } else if (!(child->isText() && isUnicodeWhiteSpaceOnly(child->text))) {
                const QString text = inlineText({child});
                if (!text.isEmpty()) lines.append(u"- "_qs + text);
            }
        }
        return lines.join(u'\n');
    }

    static QString number(__int128 value)
    {
        return value < 0 ? QString::number(qint64(value)) : QString::number(quint64(value));
    }

    QString listItem(const Node& node, QStringView marker)
    {
        const QStringList parts = blocks(node.children);
        if (parts.isEmpty()) return {};
        QString out = text::concat(marker, QString(parts.front()).replace(u'\n', u"\n    "_qs));
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString& part = parts[i];
            out += part.startsWith(u"- ") || startsWithNumberedMarker(part) ? u"\n" : u"\n\n";
            out += indent(part);
        }
        return out;
    }

    QString table(const Node& node)
    {
        // A table in a cell comes out as one line of its enclosing table, whose delimiter row
        // is as wide again: every level of nesting doubles the text. Layout tables of pasted
        // mail nest ten deep (a thousandfold), so tables below the second level keep only
        // their text, one line per row.
        if (enclosingTables_ >= maxFormattedTableDepth) return plainTable(node);
        ++enclosingTables_;
        std::vector<TableRow> rows;
        collectRows(node, rows);
        --enclosingTables_;
        if (rows.empty()) return {};
        size_t width = 0;
        for (const TableRow& row : rows) width = std::max(width, row.size());
        for (TableRow& row : rows) row.resize(width);
        TableRow header = std::move(rows.front());
        rows.erase(rows.begin());
        MarkdownTable table(std::move(header), std::nullopt, std::move(rows));
        table.layoutWidth = tableWidth_;
        return table.formatted();
    }

    QString plainTable(const Node& node)
    {
        std::vector<TableRow> rows;
        collectRows(node, rows);
        QStringList lines;
        for (const TableRow& row : rows) {
            QStringList cells;
            for (const QString& cell : row) {
                if (!cell.isEmpty()) cells.append(cell);
            }
            if (!cells.isEmpty()) lines.append(cells.join(u' '));
        }
        return lines.join(u'\n');
    }

    void collectRows(const Node& node, std::vector<TableRow>& rows)
    {
        for (const Node* child : node.children) {
            if (child->isText()) continue;
            if (child->name != u"tr") {
                collectRows(*child, rows);
                continue;
            }
            TableRow cells;
            for (const Node* cell : child->children) {
                if (cell->name == u"td" || cell->name == u"th") cells.push_back(cellText(*cell));
            }
            if (!cells.empty()) rows.push_back(std::move(cells));
        }
    }

    QString cellText(const Node& cell)
    {
        QStringList parts = blocks(cell.children);
        for (QString& part : parts) part.replace(u'\n', u"<br>"_qs);
        return parts.join(u"<br>").replace(u'|', u"\\|"_qs);
    }

    QString inlineText(const std::vector<const Node*>& nodes)
    {
        QString joined;
        for (const Node* node : nodes) appendInline(*node, joined);
        return normalizedInline(joined);
    }

    void appendInline(const Node& node, QString& out)
    {
        const QString& name = node.name;
        if (node.isText()) {
            out += node.text;
        } else if (name == u"br") {
            out += QChar(lineSeparator);
        } else if (name == u"img") {
            const auto src = node.attribute(u"src");
            if (!src || src->isEmpty()) return;
            images.push_back({src->toString(), node.attribute(u"alt").value_or(QStringView()).toString()});
            out += placeholder(qsizetype(images.size()) - 1);
        } else if (name == u"strong" || name == u"b") {
            out += wrap(node, u"**");
        } else if (name == u"em" || name == u"i" || name == u"cite" || name == u"dfn") {
            out += wrap(node, u"*");
        } else if (name == u"s" || name == u"del" || name == u"strike") {
            out += wrap(node, u"~~");
        } else if (name == u"code" || name == u"kbd" || name == u"samp" || name == u"tt") {
            out += codeSpan(node);
        } else if (name == u"a") {
            out += link(node);
        } else {
            for (const Node* child : node.children) appendInline(*child, out);
        }
    }

    QString childrenInline(const Node& node)
    {
        QString inner;
        for (const Node* child : node.children) appendInline(*child, inner);
        return inner;
    }

    // Spaces at the edges move outside the delimiters, and empty delimiters are never written.
    QString wrap(const Node& node, QStringView delimiter)
    {
        const QString inner = childrenInline(node);
        const QStringView core = text::trimmed(inner);
        const bool onlyNoBreakSpaces = std::all_of(core.begin(), core.end(), [](QChar c) { return c == noBreakSpace; });
        if (onlyNoBreakSpaces) return inner;
        auto isEdgeSpace = [](QChar c) { return c == u' ' || c == noBreakSpace; };
        qsizetype lead = 0;
        while (lead < inner.size() && isEdgeSpace(inner[lead])) ++lead;
        qsizetype trail = 0;
        while (trail < inner.size() - lead && isEdgeSpace(inner[inner.size() - 1 - trail])) ++trail;
        return text::concat(QStringView(inner).first(lead), delimiter, core, delimiter, QStringView(inner).last(trail));
    }

    QString codeSpan(const Node& node)
    {
        QString code;
        appendRawText(node, code);
        if (code.isEmpty()) return {};
        code.replace(u'\n', u' ');
        if (code.contains(u'`')) return text::concat(u"`` ", code, u" ``");
        return u'`' + code + u'`';
    }

    QString link(const Node& node)
    {
        const QString inner = childrenInline(node);
        const auto href = node.attribute(u"href");
        if (!href || href->isEmpty() || href->startsWith(u'#') || isUnsafeLink(*href)) return inner;
        const QStringView label = text::trimmedWithNewlines(inner);
        if (label.isEmpty()) return {};
        if (label == *href) return href->toString();
        const bool needsBrackets = href->contains(u' ') || href->contains(u')');
        if (needsBrackets) return text::concat(u"[", label, u"](<", *href, u">)");
        return text::concat(u"[", label, u"](", *href, u")");
    }

    static void appendRawText(const Node& node, QString& out)
    {
        if (node.isText()) {
            out += node.text;
        } else if (node.name == u"br") {
            out += u'\n';
        } else {
            for (const Node* child : node.children) appendRawText(*child, out);
        }
    }

    static constexpr int maxFormattedTableDepth = 2;

    std::optional<qsizetype> tableWidth_;
    std::vector<bool> containsBlock_;
    int enclosingTables_ = 0;
};

}  // namespace

Result convert(QStringView html, std::optional<qsizetype> tableWidth)
{
    const QString pasted = fragment(html);
    const Tree tree = Parser::parse(pasted);
    Renderer renderer(tree, tableWidth);
    const QString joined = withBlankLinesCollapsed(renderer.blocks(tree.root().children).join(u"\n\n"));
    return {text::trimmedWithNewlines(joined).toString(), std::move(renderer.images)};
}

QString placeholder(qsizetype index)
{
    return QChar(0xE000) + QString::number(index) + QChar(0xE001);
}

}  // namespace scrivlet::HTMLMarkdown
