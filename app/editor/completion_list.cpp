/*
 * Builds the rows of the completion list and reads the query they answer to. completionQuery
 * decides whether the text between anchor and caret still counts as a query; slashItems or
 * languageItems then rank their candidates with SlashCommandCatalog and wrap them as
 * CompletionItems. Nothing is kept between calls but the fixed language list.
 */
#include "editor/completion_list.h"

#include <scrivlet/slash_commands.h>

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace agendo::ui {

const std::vector<QString>& codeFenceLanguages()
{
    static const std::vector<QString> languages{
        u"swift"_qs, u"python"_qs, u"javascript"_qs, u"typescript"_qs, u"json"_qs, u"yaml"_qs, u"bash"_qs,
        u"shell"_qs, u"html"_qs, u"css"_qs, u"markdown"_qs, u"sql"_qs, u"go"_qs, u"rust"_qs,
        u"java"_qs, u"kotlin"_qs, u"c"_qs, u"cpp"_qs, u"csharp"_qs, u"ruby"_qs, u"php"_qs,
        u"objectivec"_qs, u"xml"_qs, u"diff"_qs, u"plaintext"_qs, u"mermaid"_qs,
    };
    return languages;
}

std::vector<CompletionItem> slashItems(QStringView query, bool onFirstLine)
{
    std::vector<CompletionItem> items;
    for (const scrivlet::SlashCommand& command : scrivlet::SlashCommandCatalog::filter(query, onFirstLine)) {
        QString subtitle = u'/' + command.name;
        for (std::size_t i = 0; i < std::min<std::size_t>(command.aliases.size(), 2); ++i)
            subtitle += u" /"_qs + command.aliases[i];
        items.push_back({command.title, subtitle, command.symbol, command.id});
    }
    return items;
}

std::vector<CompletionItem> languageItems(QStringView query)
{
    struct Scored {
        int score;
        // Points into the static list of codeFenceLanguages, so it stays valid while the scores
        // are sorted.
        const QString* language;
    };
    std::vector<Scored> scored;
    for (const QString& language : codeFenceLanguages()) {
        if (std::optional<int> score = scrivlet::SlashCommandCatalog::score(query, language))
            scored.push_back({*score, &language});
    }
    // The stable sort keeps languages with equal scores in list order.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    std::vector<CompletionItem> items;
    for (const Scored& s : scored) items.push_back({*s.language, QString(), u"curlybraces"_qs, *s.language});
    CompletionItem none{u"No language"_qs, QString(), u"text.alignleft"_qs, QString()};
    items.insert(query.isEmpty() ? items.begin() : items.end(), none);
    return items;
}

std::optional<QString> completionQuery(const QTextDocument& document, CompletionKind kind, qsizetype anchor,
                                       qsizetype caret)
{
    // characterCount includes the final paragraph separator, so an empty document has length 0.
    qsizetype length = document.characterCount() - 1;
    // With a slash at 5 the query starts at 6, so a caret at 5 gives none, while a caret at 6
    // gives an empty query.
    qsizetype start = kind == CompletionKind::slash ? anchor + 1 : anchor;
    if (anchor < 0 || caret < start || start > length) return std::nullopt;
    if (kind == CompletionKind::slash && (anchor >= length || document.characterAt(int(anchor)) != u'/'))
        return std::nullopt;
    QTextBlock block = document.findBlock(int(start));
    // The caret on another line means a line break lies between.
    if (caret > block.position() + block.length() - 1) return std::nullopt;
    QString query = block.text().mid(start - block.position(), caret - start);
    // A soft line break stays inside one block, so the block check above does not catch it.
    if (query.contains(u' ') || query.contains(QChar::LineSeparator)) return std::nullopt;
    return query;
}

}  // namespace agendo::ui
