/*
 * Renders an SVG with librsvg through a Cairo surface laid over the pixels of a `QImage`, so
 * nothing is copied between the two. The drawing is placed in CSS pixels and Cairo's scale turns
 * them into device pixels. Unreadable input and a failed drawing both end in a null image.
 */
#include "preview/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace agendo::ui {

QImage rasteriseSvg(const QByteArray& svg, QSizeF size, qreal scale)
{
    // Rounded up so that a part pixel at the edge is kept: 10.2 wide at scale 1.5 is 15.3, which
    // gives 16.
    const int width = int(std::ceil(size.width() * scale));
    const int height = int(std::ceil(size.height() * scale));
    if (width <= 0 || height <= 0 || svg.isEmpty()) return {};
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.constData()), gsize(svg.size()), &error),
        g_object_unref);
    if (!handle) {
        g_clear_error(&error);
        return {};
    }
    rsvg_handle_set_dpi(handle.get(), 96);
    gdouble svgWidth = 0;
    gdouble svgHeight = 0;
    // An SVG without a usable size of its own is fitted to the requested one.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &svgWidth, &svgHeight) || svgWidth <= 0 ||
        svgHeight <= 0) {
        svgWidth = size.width();
        svgHeight = size.height();
    }

    // Cairo's ARGB32 is premultiplied in native byte order, which is Qt's ARGB32_Premultiplied.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, width, height,
                                                                   int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    const RsvgRectangle viewport{0, 0, svgWidth, svgHeight};
    const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
    g_clear_error(&error);
    cairo_destroy(cr);
    // Cairo writes into the image's own memory, so drawing is finished and the surface let go
    // before the image is used.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (!drawn) return {};
    image.setDevicePixelRatio(scale);
    return image;
}

}  // namespace agendo::ui
