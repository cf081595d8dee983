// The parsing half of pasted-HTML conversion: cuts the pasted fragment out of a clipboard
// document, tokenizes it, builds a small element tree with a stack and a few implied-close
// rules, and decodes character references. It is no conforming HTML parser: it accepts any
// string, reports nothing and always returns a tree.
#pragma once

#include <QString>
#include <QStringView>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace scrivlet::HTMLMarkdown {

// Attribute names (lowercased) with their values (references decoded); the first occurrence of
// a name wins.
using Attributes = std::vector<std::pair<QString, QString>>;

struct Node {
    QString name;  // the tag name lowercased; empty for a text node, "#root" for the root
    Attributes attrs;
    QString text;  // a text node's character data, references decoded, white space as written
    std::vector<const Node*> children;
    qsizetype index = 0;  // position in creation order: parents come before their children

    bool isText() const { return name.isEmpty(); }
    std::optional<QStringView> attribute(QStringView attributeName) const;
};

// Owns every node of one parse. Nodes never move once made, and dropping the tree frees them
// one after another: no recursion, however deep the document nests.
class Tree {
public:
    Tree();
    Tree(Tree&&) = default;
    Tree& operator=(Tree&&) = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const Node& root() const { return nodes_.front(); }
    qsizetype size() const { return qsizetype(nodes_.size()); }
    const Node& node(qsizetype index) const { return nodes_[size_t(index)]; }

    // A new node appended to the children of `parent`.
    Node& append(Node& parent, QString name, Attributes attrs, QString text);
    Node& rootNode() { return nodes_.front(); }

private:
    std::deque<Node> nodes_;
};

// The part of a clipboard document that holds the pasted content: the text between the
// "<!--StartFragment-->" and "<!--EndFragment-->" markers, else the body's content, else all.
QString fragment(QStringView clipboard);

// The text with "&#65;", "&#x42;" and the few named references known here replaced; unknown
// names, out-of-range numbers and references without ";" stay as written.
QString decodeEntities(QStringView text);

namespace Parser {

// Elements nested deeper than this are not made: their text joins the deepest element made, so
// a pathological paste can neither exhaust the stack of the recursive renderer nor take time
// proportional to its depth times its size.
inline constexpr qsizetype maxDepth = 128;

Tree parse(QStringView html);
Attributes attributes(QStringView attributeText);

}  // namespace Parser

}  // namespace scrivlet::HTMLMarkdown
