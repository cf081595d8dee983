/*
 * Cuts a text down to the lines its front matter can occupy before handing it to the core's
 * parsing and date functions. The scan goes line by line from the opening and stops at the first
 * closing line.
 */
#include "model/front_matter_part.h"

#include "agendo_core_wrappers.h"

namespace agendo::ui {
namespace {

bool onlyBlanks(QStringView rest)
{
    for (QChar c : rest)
        if (c != u' ' && c != u'\t' && c != u'\r') return false;
    return true;
}

bool isClosing(QStringView line)
{
    // A carriage return counts as blank, so "---\r" from a CR LF text closes the block, while
    // "----" doesn't.
    return (line.startsWith(u"---") || line.startsWith(u"...")) && onlyBlanks(line.mid(3));
}

}  // namespace

QString frontMatterPart(const QString& text)
{
    // A leading byte-order mark is skipped for the test but stays in the returned part, so
    // positions still match the whole text.
    const qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype openingEnd = text.indexOf(u'\n', start);
    if (openingEnd < 0) return text.left(start);
    // The core may take an opening line this doesn't: any line starting "---" is looked past.
    if (!QStringView(text).mid(start).startsWith(u"---")) return text.left(openingEnd + 1);
    for (qsizetype lineStart = openingEnd + 1; lineStart < text.size();) {
        const qsizetype newline = text.indexOf(u'\n', lineStart);
        const qsizetype lineEnd = newline < 0 ? text.size() : newline;
        if (isClosing(QStringView(text).mid(lineStart, lineEnd - lineStart))) return text.left(lineEnd + 1);
        if (newline < 0) break;
        lineStart = newline + 1;
    }
    // An opening without a closing line gives back everything.
    return text;
}

FrontMatterInfo parseDocumentFrontMatter(const QString& text)
{
    return parseFrontMatter(frontMatterPart(text));
}

std::optional<FrontMatterEdit> documentUpdatedDateEdit(const QString& text)
{
    return updatedDateEdit(frontMatterPart(text));
}

}  // namespace agendo::ui
