/*
 * Renders SVG through librsvg and cairo, and decodes HEIC through libheif, both into PNG bytes
 * held in a string. Each path measures the picture before allocating its pixels: an SVG is scaled
 * to fit, a HEIC over the limit is refused. Cairo writes the SVG's PNG itself, while HEIC pixels
 * go through encode_png and libpng. Library failures become an empty optional, and the owning
 * pointers release the library objects on every return.
 */
#include "ai/files/images.h"

#include "ai/files/limits.h"

#include <cairo.h>
#include <libheif/heif.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace agendo::ai::extract {
namespace {

// Makes a C library's release function, given as a template argument, the deleter of a unique_ptr,
// which then needs no stored function pointer.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* pointer) const { Free(pointer); }
};
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Deleter<cairo_destroy>>;
using HeifContext = std::unique_ptr<heif_context, Deleter<heif_context_free>>;
using HeifHandle = std::unique_ptr<heif_image_handle, Deleter<heif_image_handle_release>>;
using HeifImage = std::unique_ptr<heif_image, Deleter<heif_image_release>>;

void unref(gpointer object) { g_object_unref(object); }

// Cairo hands over the PNG in pieces; `closure` is the string that collects them.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The drawing's size in pixels: its width and height, else its view box.
std::optional<std::pair<double, double>> svg_size(RsvgHandle* handle)
{
    double width = 0, height = 0;
    // This fails when the size depends on the viewport, as with percentages, so the view box has
    // to stand in.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return std::pair(width, height);
    gboolean has_width, has_height, has_box;
    RsvgLength w, h;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_box, &box);
    if (has_box) return std::pair(box.width, box.height);
    return std::nullopt;
}

void png_append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A string has nothing to flush, but without this function libpng would use its default, which
// treats the io pointer as a FILE.
void png_flush(png_structp) {}

std::optional<std::string> encode_png(const std::uint8_t* rgba, int width, int height, int stride)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::string out;
    // Also covers a failed png struct, since info is then null too.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    // libpng reports an error in the calls below by jumping back here, so this branch frees both
    // structs and gives up the partial output.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, &png_append, &png_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are found by stride, since the decoder may pad them beyond width * 4 bytes. The widened
    // multiplication keeps the offset of a large picture from overflowing int.
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rgba + static_cast<std::ptrdiff_t>(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::optional<std::string> svg_to_png(std::string_view svg)
{
    GError* error = nullptr;
    // From memory there is no base file, so the drawing can't pull in other files.
    RsvgHandle* raw = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (raw == nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    const std::unique_ptr<RsvgHandle, Deleter<unref>> handle(raw);
    const auto size = svg_size(raw);
    // Written as a negated comparison so that NaN is refused along with negative sizes.
    if (!size || !(size->first >= 0) || !(size->second >= 0)) return std::nullopt;
    const auto [width, height] = *size;
    // A 4096 by 1024 drawing gets 0.5 and becomes 2048 by 512; a 100 by 50 one would get 20.48, is
    // held to 2 and becomes 200 by 100. Two zero sides divide to infinity, which the cap also
    // turns into 2.
    const double scale = std::min(limits::svg_long_side / std::max(width, height), limits::svg_max_scale);
    // A side of zero still gets one pixel.
    const int pixels_wide = std::max(static_cast<int>(std::ceil(width * scale)), 1);
    const int pixels_high = std::max(static_cast<int>(std::ceil(height * scale)), 1);
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels_wide, pixels_high));
    // Cairo returns an error surface rather than null, so the status has to be asked for.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    const Cairo cairo(cairo_create(surface.get()));
    cairo_scale(cairo.get(), scale, scale);
    // The viewport is in the drawing's own units; the scale set on the context maps it onto the
    // pixels.
    const RsvgRectangle viewport{0, 0, width, height};
    if (!rsvg_handle_render_document(raw, cairo.get(), &viewport, &error)) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), &append_to_string, &png) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return png;
}

std::optional<std::string> heic_to_png(std::string_view heic)
{
    const HeifContext context(heif_context_alloc());
    if (!context) return std::nullopt;
    // The context reads straight from `heic`, so those bytes must stay in place until it is freed
    // at the end of this function.
    if (heif_context_read_from_memory_without_copy(context.get(), heic.data(), heic.size(), nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    heif_image_handle* raw_handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw_handle).code != heif_error_Ok) return std::nullopt;
    const HeifHandle handle(raw_handle);
    // Checked before decoding, because RGBA takes four bytes a pixel: 50 million pixels are
    // already 200 MB. The product is 64-bit so that huge declared sides can't overflow and slip
    // under the limit.
    const auto pixels = static_cast<std::uint64_t>(heif_image_handle_get_width(raw_handle)) *
                        static_cast<std::uint64_t>(heif_image_handle_get_height(raw_handle));
    if (pixels == 0 || pixels > limits::heic_pixels) return std::nullopt;
    heif_image* raw_image = nullptr;
    if (heif_decode_image(raw_handle, &raw_image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    const HeifImage image(raw_image);
    int stride = 0;
    // The plane belongs to `image`, so it is encoded before that goes out of scope.
    const std::uint8_t* rgba = heif_image_get_plane_readonly(raw_image, heif_channel_interleaved, &stride);
    if (rgba == nullptr) return std::nullopt;
    return encode_png(rgba, heif_image_get_width(raw_image, heif_channel_interleaved),
                      heif_image_get_height(raw_image, heif_channel_interleaved), stride);
}

}  // namespace agendo::ai::extract
