/*
 * Loads a small version of an image and shows it as a child widget over the viewport. load()
 * touches no widget and can run first, elsewhere; showImage() then takes its result, sizes the
 * label and places it.
 */
#include "editor/image_hover_preview.h"

#include "model/image_file.h"

#include <algorithm>

namespace agendo::ui {

ImageHoverPreview::ImageHoverPreview(QWidget* viewport) : QLabel(viewport)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QImage ImageHoverPreview::load(const QString& path)
{
    ImageFile file(path);
    if (!file.isOpen()) return {};
    QImageReader& reader = file.reader();
    const QSize size = reader.size();
    // A format that can't tell its size before decoding gives -1 by -1, which skips the scaled
    // read; the check after read() shrinks such an image instead. A photo of 4800 by 2400 is
    // decoded at 240 by 120.
    const int larger = std::max(size.width(), size.height());
    // Decoding at the preview's size keeps a large photo from costing its full resolution.
    if (larger > largestSide) reader.setScaledSize(size * (double(largestSide) / larger));
    QImage image = reader.read();
    if (image.isNull()) return image;
    if (std::max(image.width(), image.height()) > largestSide)
        image = image.scaled(largestSide, largestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void ImageHoverPreview::showImage(const QImage& image, QPoint at, const QString& alt)
{
    setPixmap(QPixmap::fromImage(image));
    setAccessibleName(alt);
    const QSize size(std::max(image.width(), smallestSide) + 2 * frameWidth(),
                     std::max(image.height(), smallestSide) + 2 * frameWidth());
    const QRect area = parentWidget()->rect();
    QPoint place = at + QPoint(0, 4);
    if (place.y() + size.height() > area.bottom()) place.setY(at.y() - 4 - size.height());
    // The inner max keeps the upper bound from going below 0, which std::clamp requires.
    place.setX(std::clamp(place.x(), 0, std::max(area.right() - size.width(), 0)));
    place.setY(std::max(place.y(), 0));
    setGeometry(QRect(place, size));
    raise();
    show();
}

}  // namespace agendo::ui
