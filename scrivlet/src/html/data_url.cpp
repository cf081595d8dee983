// Images pasted inline as "data:image/…" addresses.
#include <scrivlet/html_markdown.h>

#include "text/percent_encoding.h"

#include <QList>

namespace scrivlet::HTMLMarkdown {
namespace {

bool isBase64Character(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
           c == u'/' || c == u'=';
}

// Characters outside the Base64 alphabet are skipped; padding may be left out but may only
// stand at the end.
std::optional<QByteArray> decodedBase64(QStringView payload)
{
    QByteArray alphabet;
    alphabet.reserve(payload.size());
    for (QChar c : payload) {
        if (isBase64Character(c.unicode())) alphabet += char(c.unicode());
    }
    qsizetype padding = 0;
    while (padding < alphabet.size() && padding < 2 && alphabet[alphabet.size() - 1 - padding] == '=') ++padding;
    const QByteArray digits = alphabet.first(alphabet.size() - padding);
    if (digits.contains('=') || digits.size() % 4 == 1) return std::nullopt;
    return QByteArray::fromBase64(digits);
}

}  // namespace

std::optional<DataURL> decodeDataURL(QStringView address)
{
    if (!address.startsWith(u"data:", Qt::CaseInsensitive)) return std::nullopt;
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0) return std::nullopt;
    const QString media = address.sliced(5, comma - 5).toString().toLower();
    const QStringView payload = address.sliced(comma + 1);

    QStringView mediaType;
    for (QStringView piece : QStringView(media).split(u';')) {
        if (piece.isEmpty()) continue;
        mediaType = piece;
        break;
    }
    if (!mediaType.startsWith(u"image/")) return std::nullopt;

    QByteArray data;
    if (media.contains(u";base64")) {
        auto decoded = decodedBase64(payload);
        if (!decoded) return std::nullopt;
        data = std::move(*decoded);
    } else {
        const auto text = percent::decoded(payload);
        if (!text) return std::nullopt;
        data = text->toUtf8();
    }
    if (data.isEmpty()) return std::nullopt;

    QString ext = mediaType.sliced(6).toString();
    if (ext == u"jpeg") ext = u"jpg"_qs;
    else if (ext == u"svg+xml") ext = u"svg"_qs;
    return DataURL{std::move(data), std::move(ext)};
}

}  // namespace scrivlet::HTMLMarkdown
