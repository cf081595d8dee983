// Wiki links ("[[Page]]", "[[Page#Heading]]", "[[Page#Heading|shown text]]"): finding them in a
// text, resolving a page name to one file of a list, and turning heading text into an anchor.
#pragma once

#include <scrivlet/range.h>

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet {

struct WikiLink {
    // Group 1 the page, group 2 the heading, group 3 the alias. No part holds "[", "]" or a line
    // feed; the page holds no "|" or "#", the heading no "|".
    static constexpr std::u16string_view pattern = u"\\[\\[([^\\[\\]\\n|#]*)(?:#([^\\[\\]\\n|]*))?(?:\\|([^\\[\\]\\n]*))?\\]\\]";

    QString page;                   // trimmed; never empty in a link found by parseAll
    std::optional<QString> heading; // trimmed; absent when empty
    std::optional<QString> alias;   // trimmed; absent when empty
    Range range;                    // from the first "[" to the last "]"

    // The alias, else "page#heading", else the page.
    QString displayText() const;

    // Every link of the text, in text order; "[[#Heading]]" and "[[ ]]" are none.
    static std::vector<WikiLink> parseAll(QStringView text);

    friend bool operator==(const WikiLink&, const WikiLink&) = default;
};

// Resolves page names against a fixed list of "/"-separated paths relative to one root.
class WikiLinkResolver {
public:
    explicit WikiLinkResolver(QStringList files) : files_(std::move(files)) {}

    const QStringList& files() const { return files_; }

    // The file a page names, seen from the linking file's directory ("" for the root; "/" at
    // either end is ignored): a match beside the linking file wins, else the shallowest,
    // shortest, then first in order. Matching ignores case; a page without ".md" or
    // ".markdown" matches any file of that name, whatever its extension.
    std::optional<QString> resolve(QStringView page, QStringView fromDirectory) const;

    // The anchor name of a heading: lowercased, letters, numbers, "_" and "-" kept, each space
    // turned into "-", everything else dropped.
    static QString slug(QStringView text);

private:
    QStringList files_;
};

}  // namespace scrivlet

#pragma GCC visibility pop
