#include "html/html_parser.h"

#include "html/html_tokenizer.h"
#include "text/unicode_regex.h"

#include <QHash>

#include <algorithm>

namespace scrivlet::HTMLMarkdown {
namespace {

const Regex& attributeRx()
{
    static const Regex rx(uR"re(([a-zA-Z_:][-a-zA-Z0-9_:.]*)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))?)re");
    return rx;
}

template <size_t N>
bool isOneOf(QStringView name, const char16_t* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char16_t* n) { return name == QStringView(n); });
}

bool isVoid(QStringView name)
{
    static const char16_t* const names[] = {u"img", u"br", u"hr", u"meta", u"link", u"input",
                                            u"col", u"wbr", u"source", u"area", u"base"};
    return isOneOf(name, names);
}

// Elements dropped whole, with everything up to their closing tag.
bool isSkipped(QStringView name)
{
    static const char16_t* const names[] = {u"head", u"style", u"script", u"title", u"template",
                                            u"noscript", u"svg", u"button", u"select"};
    return isOneOf(name, names);
}

Attributes parseAttributes(QStringView text, RegexMatcher& matcher)
{
    Attributes attrs;
    if (text.isEmpty()) return attrs;
    for (const RegexMatch& m : matcher.allMatches(text)) {
        QString name = text.sliced(m.group(1).location, m.group(1).length).toString().toLower();
        const bool seen = std::any_of(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == name; });
        if (seen) continue;
        QStringView value;
        for (size_t g : {2, 3, 4}) {
            if (m.tookPart(g)) value = text.sliced(m.group(g).location, m.group(g).length);
        }
        attrs.emplace_back(std::move(name), decodeEntities(value));
    }
    return attrs;
}

// The open elements and the rules that close them.
class TreeBuilder {
public:
    explicit TreeBuilder(Tree& tree) : tree_(tree), stack_{&tree.rootNode()}, attributeMatcher_(attributeRx()) {}

    void text(QStringView data)
    {
        if (skipping() || data.isEmpty()) return;
        tree_.append(innermost(), {}, {}, decodeEntities(data));
    }

    void tag(QString name, bool closing, QStringView attributeText)
    {
        if (skipping()) {
            skip(name, closing);
        } else if (closing) {
            close(name);
        } else if (isSkipped(name)) {
            // A self-closed "<svg/>" hides nothing.
            if (!attributeText.endsWith(u'/')) {
                skipName_ = std::move(name);
                skipDepth_ = 1;
            }
        } else {
            open(std::move(name), attributeText);
        }
    }

private:
    bool skipping() const { return !skipName_.isEmpty(); }

    // Where content goes: the top of the stack, or, inside elements that were too deep to be
    // made, the deepest element whose own text is kept (text directly in a table or a row
    // would be dropped when rendered).
    Node& innermost()
    {
        if (tooDeep_.empty()) return *stack_.back();
        for (size_t i = stack_.size() - 1; i >= 1; --i) {
            const QString& name = stack_[i]->name;
            if (name != u"table" && name != u"thead" && name != u"tbody" && name != u"tfoot" && name != u"tr") {
                return *stack_[i];
            }
        }
        return *stack_.front();
    }

    void skip(const QString& name, bool closing)
    {
        if (name != skipName_) return;
        if (!closing) {
            ++skipDepth_;
        } else if (skipDepth_ > 1) {
            --skipDepth_;
        } else {
            skipName_.clear();
            skipDepth_ = 0;
        }
    }

    void open(QString name, QStringView attributeText)
    {
        const bool selfClosed = isVoid(name) || attributeText.endsWith(u'/');
        if (!selfClosed && (!tooDeep_.empty() || qsizetype(stack_.size()) - 1 >= Parser::maxDepth)) {
            ++tooDeepCount_[name];
            tooDeep_.push_back(std::move(name));
            return;
        }
        if (tooDeep_.empty()) closeImplied(name);
        Node& node = tree_.append(innermost(), name, parseAttributes(attributeText, attributeMatcher_), {});
        if (!selfClosed) stack_.push_back(&node);
    }

    void closeImplied(QStringView name)
    {
        if (name == u"li") {
            // An item of a nested list that is still open does not end the outer item.
            for (size_t i = stack_.size() - 1; i >= 1; --i) {
                const QString& open = stack_[i]->name;
                if (open == u"ul" || open == u"ol") break;
                if (open == u"li") {
                    stack_.resize(i);
                    break;
                }
            }
        } else if (name == u"p" && stack_.size() > 1 && stack_.back()->name == u"p") {
            stack_.pop_back();
        }
    }

    void close(const QString& name)
    {
        if (!tooDeep_.empty() && tooDeepCount_.value(name) > 0) {
            for (;;) {
                const QString top = tooDeep_.back();
                tooDeep_.pop_back();
                --tooDeepCount_[top];
                if (top == name) return;
            }
        }
        for (size_t i = stack_.size() - 1; i >= 1; --i) {
            if (stack_[i]->name == name) {
                stack_.resize(i);
                tooDeep_.clear();
                tooDeepCount_.clear();
                return;
            }
        }
    }

    Tree& tree_;
    std::vector<Node*> stack_;
    RegexMatcher attributeMatcher_;
    QString skipName_;
    qsizetype skipDepth_ = 0;
    // Names of the elements opened beyond maxDepth and not made, so that their closing tags
    // close nothing that was made.
    std::vector<QString> tooDeep_;
    QHash<QString, qsizetype> tooDeepCount_;
};

}  // namespace

std::optional<QStringView> Node::attribute(QStringView attributeName) const
{
    for (const auto& [key, value] : attrs) {
        if (key == attributeName) return QStringView(value);
    }
    return std::nullopt;
}

Tree::Tree()
{
    nodes_.push_back(Node{QStringLiteral("#root"), {}, {}, {}, 0});
}

Node& Tree::append(Node& parent, QString name, Attributes attrs, QString text)
{
    Node& node = nodes_.emplace_back(Node{std::move(name), std::move(attrs), std::move(text), {}, size()});
    parent.children.push_back(&node);
    return node;
}

QString fragment(QStringView clipboard)
{
    static constexpr QStringView startMarker = u"<!--StartFragment-->";
    if (const qsizetype start = clipboard.indexOf(startMarker); start >= 0) {
        const qsizetype from = start + startMarker.size();
        if (const qsizetype end = clipboard.indexOf(u"<!--EndFragment-->", from); end >= 0) {
            return clipboard.sliced(from, end - from).toString();
        }
    }
    // The first "<body" followed by a ">" anywhere: when the first has none, no later one has.
    const qsizetype body = clipboard.indexOf(u"<body", 0, Qt::CaseInsensitive);
    if (body < 0) return clipboard.toString();
    const qsizetype gt = clipboard.indexOf(u'>', body + 5);
    if (gt < 0) return clipboard.toString();
    const qsizetype end = clipboard.indexOf(u"</body>", gt + 1, Qt::CaseInsensitive);
    return clipboard.sliced(gt + 1, (end < 0 ? clipboard.size() : end) - (gt + 1)).toString();
}

namespace Parser {

Tree parse(QStringView html)
{
    Tree tree;
    TreeBuilder builder(tree);
    HTMLTokenizer tokenizer(html);
    qsizetype cursor = 0;
    while (const auto token = tokenizer.next()) {
        builder.text(html.sliced(cursor, token->range.location - cursor));
        cursor = token->range.end();
        if (token->kind != HTMLToken::Kind::Tag) continue;
        // Tag names are ASCII, so the plain lowercase is the full one.
        builder.tag(html.sliced(token->name.location, token->name.length).toString().toLower(), token->closing,
                    html.sliced(token->attributes.location, token->attributes.length));
    }
    builder.text(html.sliced(cursor));
    return tree;
}

Attributes attributes(QStringView attributeText)
{
    RegexMatcher matcher(attributeRx());
    return parseAttributes(attributeText, matcher);
}

}  // namespace Parser

}  // namespace scrivlet::HTMLMarkdown
