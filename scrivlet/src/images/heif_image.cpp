// HEIC, HEIF and AVIF through libheif: the primary image, with its rotation and mirroring
// boxes applied when decoded.
#include "images/image_codec.h"

#include <libheif/heif.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace scrivlet::imagecodec {
namespace {

// The three deleters hand libheif's objects back to its own release functions, so every early
// return below frees what was acquired so far.
struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

// Members are destroyed in reverse order, so the handle is released before its context. Keep
// primary declared last.
struct Opened {
    Context context;  // owns the data the handle reads from
    Handle primary;
};

// `data` must outlive the result: libheif reads it in place.
std::optional<Opened> open(const QByteArray& data)
{
    // Other formats are turned away before a context is allocated or anything is parsed.
    if (!isHeif(data)) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    Context context(heif_context_alloc());
    if (!context) return std::nullopt;
    if (heif_context_read_from_memory_without_copy(context.get(), bytes, size_t(data.size()), nullptr).code !=
        heif_error_Ok) {
        return std::nullopt;
    }
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok) return std::nullopt;
    return Opened{std::move(context), Handle(handle)};
}

}  // namespace

bool isHeif(const QByteArray& data)
{
    if (data.size() < 12) return false;
    // The file-type box sits at the start; a prefix is enough to judge it.
    const int length = int(std::min<qsizetype>(data.size(), std::numeric_limits<int>::max()));
    // Only a definite, supported type counts. libheif's "maybe" and "unsupported" answers are
    // taken as no.
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(data.constData()), length) ==
           heif_filetype_yes_supported;
}

// Reads the header data without decoding pixels. The size is the stored one, before rotation: a
// 4000 by 3000 image with a quarter turn is reported as such here, while decodeHeif returns 3000
// by 4000.
std::optional<Probe> probeHeif(const QByteArray& data)
{
    const auto opened = open(data);
    if (!opened) return std::nullopt;
    const char* mime = heif_get_file_mime_type(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
    QString format = QString::fromLatin1(mime ? mime : "");
    // "image/avif" becomes "avif"; without that prefix the format falls back to "heif".
    format = format.startsWith(u"image/") ? format.sliced(6) : u"heif"_qs;
    return Probe{format, heif_image_handle_get_ispe_width(opened->primary.get()),
                 heif_image_handle_get_ispe_height(opened->primary.get())};
}

std::optional<QImage> decodeHeif(const QByteArray& data)
{
    const auto opened = open(data);
    if (!opened) return std::nullopt;
    const bool alpha = heif_image_handle_has_alpha_channel(opened->primary.get());
    heif_image* decoded = nullptr;
    // This choice fixes four or three bytes per pixel and must agree with the QImage format chosen
    // for the view below.
    const heif_chroma chroma = alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    if (heif_decode_image(opened->primary.get(), &decoded, heif_colorspace_RGB, chroma, nullptr).code !=
        heif_error_Ok) {
        return std::nullopt;
    }
    const Image image(decoded);
    // The size comes from the decoded image, not the handle, because it has to describe the buffer
    // that is about to be wrapped.
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!pixels || width <= 0 || height <= 0) return std::nullopt;
    // The stride has to be passed on, since rows may be padded: five RGB pixels fill 15 bytes, but
    // QImage would otherwise assume rows aligned to 16.
    const QImage view(pixels, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // The view borrows libheif's buffer, which goes with `image`: keep a copy.
    return view.copy();
}

}  // namespace scrivlet::imagecodec
