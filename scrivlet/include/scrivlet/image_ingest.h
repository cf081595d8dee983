// Every image that enters a document passes through here before it is written: the bytes must
// be an image that can be decoded (or SVG text) within the size limits, are re-encoded as PNG
// when asked (shrunk until the PNG fits the stored-size limit), and leave as a PreparedImage
// with a safe file name. Where the bytes go is the caller's choice.
//
// Stateless and synchronous; every function may run on any thread. Decoding is slow: callers
// keep it off the UI thread.
#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <exception>
#include <optional>

#pragma GCC visibility push(default)

namespace scrivlet {

// The toolkit's image error; message() is shown to the user unchanged.
class ImageIngestError : public std::exception {
public:
    enum class Case { Invalid, TooLarge };

    static ImageIngestError invalid() { return ImageIngestError(Case::Invalid); }
    static ImageIngestError tooLarge() { return ImageIngestError(Case::TooLarge); }

    Case errorCase() const { return case_; }
    QString message() const;
    const char* what() const noexcept override;

    friend bool operator==(const ImageIngestError& a, const ImageIngestError& b) { return a.case_ == b.case_; }
    friend size_t qHash(const ImageIngestError& error, size_t seed = 0) { return ::qHash(int(error.case_), seed); }

private:
    explicit ImageIngestError(Case c) : case_(c) {}
    Case case_;
};

namespace ImageLimits {

inline constexpr qint64 maxPixels = 50'000'000;  // width × height
inline constexpr int maxSide = 16'000;
inline constexpr qsizetype maxStored = 20 * 1'048'576;
inline constexpr qsizetype maxInputConverting = 100 * 1'048'576;
// Longest-side limits the PNG re-encoding tries one after another.
inline constexpr std::array<int, 3> convertSides = {4096, 2048, 1024};

constexpr qsizetype maxInput(bool converting) { return converting ? maxInputConverting : maxStored; }

}  // namespace ImageLimits

struct PreparedImage {
    QByteArray data;   // the input unchanged, or its PNG re-encoding
    QString ext;       // lowercase, without the dot: "png" after re-encoding, "svg" for SVG
    QString mime;      // "image/png" after re-encoding, "image/svg+xml" for SVG
    QString filename;  // the source name made safe, ending in ext
    int width = 0;     // pixels; 0 for SVG
    int height = 0;

    // SHA-256 of data as 64 lowercase hexadecimal digits.
    QString sha256() const;

    friend bool operator==(const PreparedImage&, const PreparedImage&) = default;
};

namespace ImageIngest {

struct Sniffed {
    QString mime;
    QString ext;

    friend bool operator==(const Sniffed&, const Sniffed&) = default;
};

// What the decoders know of a type: their name for it and its preferred MIME type and
// extension, each missing when the type catalogue has none.
struct ImageType {
    QString identifier;  // "png", "jpeg", "webp", "heic", "svg", …
    std::optional<QString> mime;
    std::optional<QString> ext;

    friend bool operator==(const ImageType&, const ImageType&) = default;
};

struct Header {
    ImageType type;
    int width = 0;  // as stored, before any orientation is applied; 0 for SVG
    int height = 0;

    friend bool operator==(const Header&, const Header&) = default;
};

// The MIME type and extension of bytes that are an image, without any limit applied.
std::optional<Sniffed> sniff(const QByteArray& data);
// Whether the bytes are SVG text: within their first 1,024 bytes, after white space and a
// byte-order mark, "<?xml", "<svg" or "<!doctype svg", and "<svg" somewhere.
bool isSVG(const QByteArray& data);
// Type and stored size; throws ImageIngestError::invalid() for anything that is no image or
// breaks the pixel limits.
Header inspect(const QByteArray& data);
// Checks, and re-encodes as PNG when `convertToPNG` is set (SVG never is). `sourceName` is the
// name the bytes came with: a file name, a path or a URL's last component.
PreparedImage prepare(const QByteArray& data, QStringView sourceName, bool convertToPNG);
// The source name's last path component without its extension, cleaned of control, format and
// ":" characters, with `ext` (letters, marks and digits only) appended. Its UTF-8 form keeps
// room for a "-NN" suffix within the 255 bytes a Linux file name may have.
QString storedFilename(QStringView sourceName, QStringView ext);

QString sha256(const QByteArray& data);
// sha256 of the image's bytes, ".", its ext; not checked against isHashName.
QString hashName(const PreparedImage& image);
// 64 lowercase hexadecimal digits, ".", 1 to 16 lowercase ASCII letters or digits.
bool isHashName(QStringView name);

}  // namespace ImageIngest

}  // namespace scrivlet

#pragma GCC visibility pop
