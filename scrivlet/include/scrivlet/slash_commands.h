// The commands the "/" popup offers and how the typed query ranks them. The editor maps each
// command's id to what it inserts; nothing here edits text.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet {

struct SlashCommand {
    QString id;  // always equal to name
    QString name;  // the word typed after "/"
    std::vector<QString> aliases;
    QString title;   // the popup's label
    QString symbol;  // an icon name beside the title
    bool firstLineOnly = false;  // offered only when the slash stands on the document's first line

    SlashCommand(QString name, QString title, std::vector<QString> aliases = {}, QString symbol = {},
                 bool firstLineOnly = false);

    friend bool operator==(const SlashCommand&, const SlashCommand&) = default;
};

namespace SlashCommandCatalog {

// The 33 commands in their fixed order, which breaks ties in the ranking. Built once on first
// use, safely from any thread, and never changed.
const std::vector<SlashCommand>& all();

// How well a query matches a word, both compared lowercased by grapheme cluster: 1000 when
// equal, 800 minus the word's length when the word begins with the query, else a greedy
// subsequence match scoring 3 a character, 10 when it follows the previous match directly, less
// one per character skipped before the first match. Nothing when the query is no subsequence.
// An empty query scores 1. Higher is better; zero and negative scores are still matches.
std::optional<int> score(QStringView query, QStringView word);

// Every command whose name, alias or title (spaces removed) the query matches, best score
// first, ties in catalogue order. "frontmatter" only when onFirstLine.
std::vector<SlashCommand> filter(QStringView query, bool onFirstLine);

}  // namespace SlashCommandCatalog
}  // namespace scrivlet

#pragma GCC visibility pop
