/*
 * Trims spaces and tabs from both ends but leaves line breaks in place; text of blanks alone
 * becomes an empty string.
 */
#include "model/blank_trim.h"

namespace agendo::ui {
namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

}  // namespace

QString trimmedOfBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return text.mid(start, end - start).toString();
}

}  // namespace agendo::ui
