// Character references of pasted HTML: numeric ones, and the 30 names that clipboard HTML
// actually carries. Unknown names stay as written, so nothing is lost.
#include "html/html_parser.h"

#include "text/unicode_regex.h"

#include <QHash>

#include <limits>

namespace scrivlet::HTMLMarkdown {
namespace {

const Regex& entityRx()
{
    static const Regex rx(u"&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z][a-zA-Z0-9]*);");
    return rx;
}

const QHash<QString, QString>& namedEntities()
{
    static const QHash<QString, QString> table = {
        {u"amp"_qs, u"&"_qs},         {u"lt"_qs, u"<"_qs},          {u"gt"_qs, u">"_qs},
        {u"quot"_qs, u"\""_qs},       {u"apos"_qs, u"'"_qs},        {u"nbsp"_qs, u"\u00A0"_qs},
        {u"ndash"_qs, u"\u2013"_qs},  {u"mdash"_qs, u"\u2014"_qs},  {u"hellip"_qs, u"\u2026"_qs},
        {u"deg"_qs, u"\u00B0"_qs},    {u"lsquo"_qs, u"\u2018"_qs},  {u"rsquo"_qs, u"\u2019"_qs},
        {u"ldquo"_qs, u"\u201C"_qs},  {u"rdquo"_qs, u"\u201D"_qs},  {u"bull"_qs, u"\u2022"_qs},
        {u"middot"_qs, u"\u00B7"_qs}, {u"copy"_qs, u"\u00A9"_qs},   {u"reg"_qs, u"\u00AE"_qs},
        {u"trade"_qs, u"\u2122"_qs},  {u"shy"_qs, QString()},       {u"times"_qs, u"\u00D7"_qs},
        {u"divide"_qs, u"\u00F7"_qs}, {u"euro"_qs, u"\u20AC"_qs},   {u"pound"_qs, u"\u00A3"_qs},
        {u"laquo"_qs, u"\u00AB"_qs},  {u"raquo"_qs, u"\u00BB"_qs},  {u"rarr"_qs, u"\u2192"_qs},
        {u"larr"_qs, u"\u2190"_qs},   {u"zwj"_qs, u"\u200D"_qs},    {u"zwnj"_qs, u"\u200C"_qs},
    };
    return table;
}

// A code point written in `base`; nothing when it overflows 32 bits, exceeds U+10FFFF or names
// a surrogate. U+0000 is kept.
std::optional<char32_t> codePoint(QStringView digits, int base)
{
    quint64 value = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const int digit = u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
        value = value * quint64(base) + quint64(digit);
        if (value > std::numeric_limits<quint32>::max()) return std::nullopt;
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return char32_t(value);
}

void appendReference(QString& out, QStringView reference, QStringView body)
{
    std::optional<char32_t> c;
    if (body.startsWith(u"#x") || body.startsWith(u"#X")) {
        c = codePoint(body.sliced(2), 16);
    } else if (body.startsWith(u'#')) {
        c = codePoint(body.sliced(1), 10);
    } else {
        const auto found = namedEntities().constFind(body.toString().toLower());
        if (found != namedEntities().constEnd()) {
            out += *found;
            return;
        }
    }
    if (c) {
        out += QStringView(QChar::fromUcs4(*c));
    } else {
        out += reference;
    }
}

}  // namespace

QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&')) return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const RegexMatch& m : entityRx().allMatches(text)) {
        out += text.sliced(copied, m.range().location - copied);
        appendReference(out, text.sliced(m.range().location, m.range().length),
                         text.sliced(m.group(1).location, m.group(1).length));
        copied = m.range().end();
    }
    out += text.sliced(copied);
    return out;
}

}  // namespace scrivlet::HTMLMarkdown
