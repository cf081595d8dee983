#include "images/image_codec.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>

#include <algorithm>
#include <cmath>

namespace scrivlet::imagecodec {
namespace {

// A 50-megapixel picture at 16 bits per channel: the largest one the limits let through.
constexpr int allocationLimitMB = 400;

// Formats that Qt's plugins may read but that are no raster images here: SVG is handled as
// text, never rasterised.
bool isExcludedFormat(const QByteArray& format)
{
    return format == "svg" || format == "svgz" || format == "pdf";
}

// Qt's format names ("jpeg", "tif", …) and the MIME type each is read for.
const QHash<QString, QString>& mimeOfQtFormat()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        for (const QByteArray& mime : QImageReader::supportedMimeTypes()) {
            for (const QByteArray& format : QImageReader::imageFormatsForMimeType(mime)) {
                out.insert(QString::fromLatin1(format), QString::fromLatin1(mime));
            }
        }
        return out;
    }();
    return table;
}

struct Reader {
    QBuffer buffer;
    QImageReader reader;

    explicit Reader(const QByteArray& data)
    {
        buffer.setData(data);  // shares the bytes, copies nothing
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAllocationLimit(allocationLimitMB);
    }

    bool canRead() { return reader.canRead() && !isExcludedFormat(reader.format()); }
};

QSize scaledToFit(QSize size, int maxSide)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= maxSide) return size;
    const double scale = double(maxSide) / longest;
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

}  // namespace

std::optional<Probe> probe(const QByteArray& data)
{
    if (isHeif(data)) return probeHeif(data);
    Reader r(data);
    if (!r.canRead()) return std::nullopt;
    const QString format = QString::fromLatin1(r.reader.format());
    QSize size = r.reader.size();
    if (!size.isValid()) {
        // A plugin that cannot tell the size from the header: decode, within the allocation limit.
        Reader decoding(data);
        size = decoding.reader.read().size();
    }
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    return Probe{format, size.width(), size.height()};
}

std::optional<QImage> decode(const QByteArray& data, int maxSide)
{
    if (isHeif(data)) {
        auto image = decodeHeif(data);
        if (!image) return std::nullopt;
        const QSize target = scaledToFit(image->size(), maxSide);
        if (target == image->size()) return image;
        return image->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    Reader r(data);
    if (!r.canRead()) return std::nullopt;
    r.reader.setAutoTransform(true);
    // The scaled size is in stored orientation: Qt scales first, then turns the picture. JPEG
    // decodes straight to a reduced size this way instead of at full size.
    const QSize stored = r.reader.size();
    if (stored.isValid()) {
        const QSize target = scaledToFit(stored, maxSide);
        if (target != stored) r.reader.setScaledSize(target);
    }
    QImage image = r.reader.read();
    if (image.isNull()) return std::nullopt;
    const QSize target = scaledToFit(image.size(), maxSide);
    if (target != image.size()) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QByteArray> encodePNG(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib at a middle level: on a 4,096 × 2,458 photo 1.4 s and 13.6 MB against the default
    // level's 3.1 s and 12.8 MB.
    writer.setQuality(50);
    if (!writer.write(image)) return std::nullopt;
    return png;
}

TypeInfo typeInfo(QStringView format)
{
    TypeInfo info;
    const QString name = format.toString();
    if (const auto qt = mimeOfQtFormat().constFind(name); qt != mimeOfQtFormat().constEnd()) {
        info.mime = *qt;
    } else if (name == u"heic" || name == u"heif" || name == u"avif") {
        info.mime = u"image/"_qs + name;
    }
    if (info.mime) {
        const QString suffix = QMimeDatabase().mimeTypeForName(*info.mime).preferredSuffix().toLower();
        if (!suffix.isEmpty()) info.ext = suffix;
    }
    return info;
}

}  // namespace scrivlet::imagecodec
