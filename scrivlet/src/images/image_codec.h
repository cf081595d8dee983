// The decoders and the PNG encoder behind image ingest: Qt's image readers (with the image
// format plugins for WebP and TIFF) and libheif for HEIC, HEIF and AVIF. Type and stored size
// come from the container without decoding pixels; pixels are decoded only to re-encode.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringView>

#include <optional>

namespace scrivlet::imagecodec {

struct Probe {
    QString format;  // the decoder's name for the type: "png", "jpeg", "webp", "heic", …
    int width = 0;   // as stored, before any orientation is applied
    int height = 0;
};

// Nothing when no decoder reads the bytes as an image or the container gives no pixel size.
std::optional<Probe> probe(const QByteArray& data);

// The primary image upright (its stored orientation applied), with its longer side scaled
// down to at most `maxSide` pixels and the aspect ratio kept; nothing when it does not decode.
std::optional<QImage> decode(const QByteArray& data, int maxSide);

std::optional<QByteArray> encodePNG(const QImage& image);

// The type catalogue: the preferred MIME type and file-name extension of a decoder's format,
// each missing when the catalogue has none.
struct TypeInfo {
    std::optional<QString> mime;
    std::optional<QString> ext;
};
TypeInfo typeInfo(QStringView format);

// libheif's half. isHeif looks at the file-type box only.
bool isHeif(const QByteArray& data);
std::optional<Probe> probeHeif(const QByteArray& data);
std::optional<QImage> decodeHeif(const QByteArray& data);

}  // namespace scrivlet::imagecodec
