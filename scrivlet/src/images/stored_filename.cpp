// The file name an ingested image is stored under.
#include <scrivlet/image_ingest.h>

#include "text/path_text.h"
#include "text/unicode_text.h"

#include <QList>

namespace scrivlet::ImageIngest {
namespace {

// Linux allows 255 bytes in a file name; keep room for a "-NN" suffix (up to "-9999999") that
// the store adds when the name is taken.
constexpr qsizetype maxNameBytes = 255 - 8;
// An extension longer than this (in UTF-8) is cut first, so that the name keeps its base.
constexpr qsizetype maxExtensionBytes = 64;

QStringView lastComponent(QStringView name)
{
    QStringView last;
    for (QStringView piece : name.split(u'/')) {
        for (QStringView part : piece.split(u'\\')) {
            if (!part.isEmpty()) last = part;
        }
    }
    return last;
}

QString withoutControlsAndColons(QStringView name)
{
    QString out;
    out.reserve(name.size());
    for (char32_t c : name.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format || c == U':') continue;
        out += QStringView(QChar::fromUcs4(c));
    }
    return out;
}

QString lettersMarksAndDigits(QStringView ext)
{
    QString out;
    for (char32_t c : text::lowercased(ext).toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) out += QStringView(QChar::fromUcs4(c));
    }
    return out;
}

qsizetype utf8Length(QStringView s) { return s.toUtf8().size(); }

// `s` without grapheme clusters at its end until its UTF-8 form has at most `bytes` bytes.
QString cutToBytes(QStringView s, qsizetype bytes)
{
    if (utf8Length(s) <= bytes) return s.toString();
    text::Graphemes graphemes(s);
    qsizetype end = 0;
    qsizetype used = 0;
    while (const auto cluster = graphemes.next()) {
        used += utf8Length(s.sliced(cluster->location, cluster->length));
        if (used > bytes) break;
        end = cluster->end();
    }
    return s.first(end).toString();
}

}  // namespace

QString storedFilename(QStringView sourceName, QStringView ext)
{
    QString base = text::trimmed(withoutControlsAndColons(path::deletingExtension(lastComponent(sourceName)))).toString();
    if (base.isEmpty() || base == u"." || base == u"..") base = u"attachment"_qs;
    QString extension = lettersMarksAndDigits(ext);

    if (text::graphemeCount(base) + 1 + text::graphemeCount(extension) > 180) {
        base.truncate(text::graphemeOffset(base, 160));
        extension.truncate(text::graphemeOffset(extension, 16));
    }
    // Characters beyond ASCII take up to four bytes each: 160 of them can pass 255 bytes.
    extension = cutToBytes(extension, maxExtensionBytes);
    const qsizetype dotAndExtension = extension.isEmpty() ? 0 : 1 + utf8Length(extension);
    base = cutToBytes(base, maxNameBytes - dotAndExtension);
    if (base.isEmpty()) base = u"attachment"_qs;

    return extension.isEmpty() ? base : base + u'.' + extension;
}

}  // namespace scrivlet::ImageIngest
