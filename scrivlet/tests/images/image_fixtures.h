// Image bytes made in the tests: encoded by Qt, or written byte by byte where a test needs a
// header that no encoder would write.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <libheif/heif.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace scrivlet::fixtures {

inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) return {};
    return bytes;
}

// Left half red, right half blue: which way the picture is turned shows in its corners.
inline QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    }
    return image;
}

inline QByteArray png(int width, int height) { return encoded(halves(width, height), "png"); }
inline QByteArray jpeg(int width, int height) { return encoded(halves(width, height), "jpeg"); }

// A JPEG carrying an EXIF orientation (1 to 8) in an APP1 segment right after its start marker.
inline QByteArray jpegWithOrientation(int width, int height, quint16 orientation)
{
    const QByteArray plain = jpeg(width, height);
    QByteArray tiff("MM\0*\0\0\0\x08", 8);       // big-endian TIFF header, first directory at 8
    tiff += QByteArray("\0\x01", 2);              // one entry
    tiff += QByteArray("\x01\x12\0\x03", 4);      // tag 0x0112 Orientation, type SHORT
    tiff += QByteArray("\0\0\0\x01", 4);          // count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray("\0\0", 2);                // value padding
    tiff += QByteArray("\0\0\0\0", 4);            // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return plain.first(2) + segment + plain.sliced(2);
}

inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return length + body + crc;
}

// A PNG whose header claims any size: the pixel data is a stub, so it inspects but never
// decodes. Lets limits of 50 megapixels be tested without making such a picture.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(width, ihdr.data());
    qToBigEndian(height, ihdr.data() + 4);
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 2;  // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray("\x78\x9c", 2)) +
           pngChunk("IEND", {});
}

// An HEVC-coded HEIC made with libheif's encoder; empty when no HEVC encoder is available.
inline QByteArray heic(int width, int height)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC)) return {};
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = pixels + y * stride + x * 3;
            p[0] = x < width / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = x < width / 2 ? 0 : 255;
        }
    }
    heif_encoder* encoder = nullptr;
    {
#if defined(__SANITIZE_ADDRESS__)
        // x265 keeps one block from its first encoder until the process ends.
        __lsan::ScopedDisabler keptByX265;
#endif
        heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
        heif_context_encode_image(context, image, encoder, nullptr, nullptr);
        heif_encoder_release(encoder);
    }
    heif_image_release(image);

    QByteArray out;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(context, &writer, &out);
    heif_context_free(context);
    return out;
}

}  // namespace scrivlet::fixtures
