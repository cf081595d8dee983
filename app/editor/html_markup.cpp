#include "editor/html_markup.h"

#include <QRegularExpression>

namespace agendo::ui {

using scrivlet::Range;

namespace {

// Tags as Markdown takes raw HTML: an opening tag with its attributes, a closing tag, a comment,
// a declaration or a processing instruction. White space may hold line breaks.
const QRegularExpression& tag()
{
    static const QRegularExpression rx(QStringLiteral(
        R"re(<[A-Za-z][A-Za-z0-9-]*+(?:\s++[A-Za-z_:][A-Za-z0-9_.:-]*+)re"
        R"re((?:\s*+=\s*+(?:[^\s"'=<>`]++|'[^']*+'|"[^"]*+"))?)*+\s*+/?>)re"
        R"re(|</[A-Za-z][A-Za-z0-9-]*+\s*+>|<!--.*?-->|<![A-Za-z][^>]*+>|<\?.*?\?>)re"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return rx;
}

// One attribute with its value, inside an opening tag; the value's text without quotes is one
// of the last three groups.
const QRegularExpression& attribute()
{
    static const QRegularExpression rx(
        QStringLiteral(R"re(\s([A-Za-z_:][A-Za-z0-9_.:-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))re"));
    return rx;
}

bool isProseAttribute(QStringView name)
{
    return name.compare(u"alt", Qt::CaseInsensitive) == 0 || name.compare(u"title", Qt::CaseInsensitive) == 0;
}

}  // namespace

QList<Range> htmlMarkup(QStringView text)
{
    QList<Range> markup;
    for (auto tags = tag().globalMatch(text); tags.hasNext();) {
        const QRegularExpressionMatch found = tags.next();
        qsizetype from = found.capturedStart();
        const QStringView inside = found.capturedView();
        const bool opening = inside[1].isLetter();
        for (auto attributes = attribute().globalMatch(inside); opening && attributes.hasNext();) {
            const QRegularExpressionMatch pair = attributes.next();
            if (!isProseAttribute(pair.capturedView(1))) continue;
            int value = pair.lastCapturedIndex();
            const qsizetype valueStart = found.capturedStart() + pair.capturedStart(value);
            markup.append({from, valueStart - from});
            from = valueStart + pair.capturedLength(value);
        }
        markup.append({from, found.capturedEnd() - from});
    }
    return markup;
}

}  // namespace agendo::ui
