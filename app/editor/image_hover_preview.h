// The preview of the image whose reference lies under the resting mouse: an overlay on the
// editor's viewport (not a window of its own), the image scaled down so that its larger side is
// at most 240 pixels, named for assistive technology by the image's alternative text.
#pragma once

#include <QImage>
#include <QLabel>

namespace agendo::ui {

class ImageHoverPreview : public QLabel {
    Q_OBJECT
public:
    static constexpr int largestSide = 240;
    static constexpr int smallestSide = 40;

    explicit ImageHoverPreview(QWidget* viewport);

    // Shown below `at` (viewport coordinates), moved up or left to stay inside the viewport.
    void showImage(const QImage& image, QPoint at, const QString& alt);
    // Reads the image file scaled for the preview; a null image when it can't be read. Any thread.
    static QImage load(const QString& path);
};

}  // namespace agendo::ui
