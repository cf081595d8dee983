// What the completion popup offers: slash commands ranked by the typed query, or the languages of
// a new code fence; and the query itself, read from the text between the popup's anchor and the
// caret. No widgets here.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class QTextDocument;

namespace agendo::ui {

enum class CompletionKind { slash, language };

struct CompletionItem {
    QString title;
    QString subtitle;  // empty for languages
    QString symbol;    // a name of icons/symbol_icons.h
    QString payload;   // the slash command's id, or the language (empty for "No language")

    friend bool operator==(const CompletionItem&, const CompletionItem&) = default;
};

// The 26 languages offered for a code fence, in their fixed order.
const std::vector<QString>& codeFenceLanguages();

// The commands that match, best first: title, then "/name /alias /alias" (at most two aliases).
std::vector<CompletionItem> slashItems(QStringView query, bool onFirstLine);
// The matching languages, best first and in list order among equals, and "No language": first
// when the query is empty, last otherwise, so the list is never empty.
std::vector<CompletionItem> languageItems(QStringView query);

// The text from the anchor (after the "/" of a slash command) to the caret; none when the caret
// is before it, the "/" is gone, or the text holds a space or a line break. Reads only the
// anchor's line.
std::optional<QString> completionQuery(const QTextDocument& document, CompletionKind kind, qsizetype anchor,
                                       qsizetype caret);

}  // namespace agendo::ui
