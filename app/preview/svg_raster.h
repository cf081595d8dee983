// Draws an SVG document into an image. Used off the main thread: each call has its own handle.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace agendo::ui {

// The part of the drawing at the top-left that `size` (CSS pixels) covers, at `scale` pixels per
// CSS pixel; the image carries `scale` as its device pixel ratio. A null image when the SVG
// cannot be read or the size is empty.
QImage rasteriseSvg(const QByteArray& svg, QSizeF size, qreal scale);

}  // namespace agendo::ui
