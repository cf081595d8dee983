/*
 * Recognises image bytes, holds them to the size limits and turns them into a PreparedImage,
 * either unchanged or re-encoded as PNG. isSVG is asked before the raster probe, because the codec
 * reads no SVG. prepare drives the rest: it checks the byte count, lets inspect check the sides
 * and pixel count, and only then asks for a decode to convert. Failures there leave as
 * ImageIngestError, while sniff returns nothing. The hash functions build a file name from the
 * prepared bytes and check the form of such a name.
 */
#include <scrivlet/image_ingest.h>

#include "images/image_codec.h"
#include "text/unicode_text.h"

#include <QCryptographicHash>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace scrivlet {
namespace {

// The opening and the "<svg" tag must both fall within this many bytes for isSVG to accept the
// data.
constexpr qsizetype svgSniffBytes = 1024;

// The length of the valid UTF-8 prefix of `bytes`, or -1 when an invalid sequence comes before
// the end. A sequence cut short by the end counts as the end when `cut`: the bytes were taken
// from a longer text, so the character goes on beyond them.
qsizetype validUtf8Length(QByteArrayView bytes, bool cut)
{
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto n = int32_t(bytes.size());
    int32_t i = 0;
    while (i < n) {
        const int32_t start = i;
        UChar32 c;
        // U8_NEXT moves i past what it read and makes c negative for an ill-formed sequence, so
        // the position has to be kept in start beforehand.
        U8_NEXT(s, i, n, c);
        if (c >= 0) continue;
        // If the whole character would have fitted, it is broken rather than cut. With n = 1024, a
        // lead byte E2 needs two more bytes: at 1022 it would end at 1025 and may be cut, at 1021
        // it would end at 1024 and is an error.
        if (!cut || start + 1 + U8_COUNT_TRAIL_BYTES(s[start]) <= n) return -1;
        // What is left must be a valid beginning of one character.
        const uint8_t lead = s[start];
        const int32_t left = n - start;
        if (lead < 0xC2 || lead > 0xF4) return -1;
        if (left >= 2) {
            // Some lead bytes narrow the range of the second byte: E0 80 is no valid beginning,
            // although 80 is a trail byte.
            const uint8_t t1 = s[start + 1];
            const bool validSecond = lead < 0xE0   ? U8_IS_TRAIL(t1)
                                     : lead < 0xF0 ? U8_IS_VALID_LEAD3_AND_T1(lead, t1)
                                                   : U8_IS_VALID_LEAD4_AND_T1(lead, t1);
            if (!validSecond) return -1;
        }
        if (left >= 3 && !U8_IS_TRAIL(s[start + 2])) return -1;
        // Ending before the cut character keeps a replacement character out of the decoded text.
        return start;
    }
    return n;
}

// Missing catalogue entries stay missing here; extensionOf and mimeOf supply the fallbacks.
ImageIngest::ImageType typeOf(const QString& format)
{
    const imagecodec::TypeInfo info = imagecodec::typeInfo(format);
    return {format, info.mime, info.ext};
}

QString extensionOf(const ImageIngest::ImageType& type) { return type.ext.value_or(u"img"_qs).toLower(); }
QString mimeOf(const ImageIngest::ImageType& type) { return type.mime.value_or(u"application/octet-stream"_qs); }

}  // namespace

QString ImageIngestError::message() const
{
    if (case_ == Case::Invalid) return u"Choose a supported image."_qs;
    // The figures are written out here and again in what(), so a change to ImageLimits has to be
    // carried into both.
    return u"Stored images must be smaller than 20 MB. With PNG conversion enabled, source images can be up to 100 MB."_qs;
}

const char* ImageIngestError::what() const noexcept
{
    return case_ == Case::Invalid ? "Choose a supported image."
                                  : "Stored images must be smaller than 20 MB. With PNG conversion enabled, source "
                                    "images can be up to 100 MB.";
}

QString PreparedImage::sha256() const { return ImageIngest::sha256(data); }

namespace ImageIngest {

// Accepts only UTF-8 text. Leading white space and byte order marks are skipped, and case is
// ignored.
bool isSVG(const QByteArray& data)
{
    const QByteArrayView head = QByteArrayView(data).first(std::min(data.size(), svgSniffBytes));
    const qsizetype valid = validUtf8Length(head, data.size() > svgSniffBytes);
    if (valid < 0) return false;
    const QString text = text::lowercased(QString::fromUtf8(head.first(valid)));
    qsizetype start = 0;
    while (start < text.size() && (u_isUWhiteSpace(text[start].unicode()) || text[start] == QChar(0xFEFF))) ++start;
    const QStringView rest = QStringView(text).sliced(start);
    if (!rest.startsWith(u"<?xml") && !rest.startsWith(u"<svg") && !rest.startsWith(u"<!doctype svg")) return false;
    // An XML declaration may open any XML document, so the tag itself is required too: "<?xml
    // …?><rss>" stops here.
    return text.contains(u"<svg");
}

// Applies none of inspect's limits on sides and pixels.
std::optional<Sniffed> sniff(const QByteArray& data)
{
    if (isSVG(data)) return Sniffed{u"image/svg+xml"_qs, u"svg"_qs};
    const auto probe = imagecodec::probe(data);
    if (!probe) return std::nullopt;
    const ImageType type = typeOf(probe->format);
    return Sniffed{mimeOf(type), extensionOf(type)};
}

Header inspect(const QByteArray& data)
{
    // An SVG gets 0 × 0 for its size, and returning here keeps it clear of the range check that
    // would refuse that.
    if (isSVG(data)) return {{u"svg"_qs, u"image/svg+xml"_qs, u"svg"_qs}, 0, 0};
    const auto probe = imagecodec::probe(data);
    if (!probe) throw ImageIngestError::invalid();
    const auto inRange = [](int side) { return side >= 1 && side <= ImageLimits::maxSide; };
    if (!inRange(probe->width) || !inRange(probe->height)) throw ImageIngestError::invalid();
    // Widened before multiplying, so that two large sides cannot overflow int.
    if (qint64(probe->width) * probe->height > ImageLimits::maxPixels) throw ImageIngestError::invalid();
    return {typeOf(probe->format), probe->width, probe->height};
}

PreparedImage prepare(const QByteArray& data, QStringView sourceName, bool convertToPNG)
{
    const bool svg = isSVG(data);
    const bool converting = convertToPNG && !svg;
    // The limit follows `converting`, not the caller's wish: an SVG is never converted, so it is
    // held to the limit for unconverted data.
    if (data.size() > ImageLimits::maxInput(converting)) throw ImageIngestError::tooLarge();
    const Header header = inspect(data);

    if (!converting) {
        const QString ext = svg ? u"svg"_qs : extensionOf(header.type);
        return {data, ext, svg ? u"image/svg+xml"_qs : mimeOf(header.type), storedFilename(sourceName, ext),
                header.width, header.height};
    }

    // Capping each try at the source's longer side prevents enlargement: scaled() would otherwise
    // blow an 800 × 600 picture up to 2000 × 1500 for a side of 2000.
    const int longest = std::max(header.width, header.height);
    std::optional<QImage> picture;
    QSize lastTried;
    // The sides have to run from large to small, since each try scales the previous picture and
    // lost detail does not come back.
    for (const int side : ImageLimits::convertSides) {
        const int maxSide = std::min(longest, side);
        // Decode once at the largest size; smaller tries scale that picture down.
        picture = picture ? picture->scaled(QSize(maxSide, maxSide), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          : imagecodec::decode(data, maxSide);
        if (!picture || picture->isNull()) throw ImageIngestError::invalid();
        // The same size encodes to the same PNG, which was already too large.
        if (picture->size() == lastTried) continue;
        lastTried = picture->size();
        const auto png = imagecodec::encodePNG(*picture);
        if (!png) throw ImageIngestError::invalid();
        if (png->size() > ImageLimits::maxStored) continue;
        // The size reported is that of the converted picture, which may be smaller than the
        // header's and turned upright.
        return {*png, u"png"_qs, u"image/png"_qs, storedFilename(sourceName, u"png"), picture->width(),
                picture->height()};
    }
    throw ImageIngestError::tooLarge();
}

QString sha256(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString hashName(const PreparedImage& image) { return image.sha256() + u'.' + image.ext; }

bool isHashName(QStringView name)
{
    // 64 digits, a dot and 1 to 16 extension characters make 66 to 81 units. Checking the size
    // first keeps name[64] within bounds.
    if (name.size() < 66 || name.size() > 81 || name[64] != u'.') return false;
    const auto isHex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); };
    const auto isExtension = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); };
    const QStringView digits = name.first(64);
    const QStringView ext = name.sliced(65);
    return std::all_of(digits.begin(), digits.end(), isHex) && std::all_of(ext.begin(), ext.end(), isExtension);
}

}  // namespace ImageIngest

}  // namespace scrivlet
