// Preparing a 5,000 × 3,000 photo (a JPEG of noisy gradients, about 4 MB) with PNG conversion:
// decoded straight to 4,096 pixels on its longer side and encoded as PNG, smaller again when
// the PNG passes 20 MB. "peak_heap_MB" is the most heap held at once on top of the input.
#include <scrivlet/image_ingest.h>

#include "heap_meter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace scrivlet {
namespace {

QByteArray photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x * 255 / width + noise) & 0xFF, (y * 255 / height + noise) & 0xFF, ((x + y) / 32 + noise) & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

void BM_PrepareLargePhotoAsPNG(benchmark::State& state)
{
    const QByteArray jpeg = photo(5000, 3000);
    std::size_t peak = 0;
    PreparedImage prepared;
    for (auto _ : state) {
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        prepared = ImageIngest::prepare(jpeg, u"photo.jpg", true);
        peak = std::max(peak, bench::heapPeak() - before);
    }
    state.counters["input_MB"] = double(jpeg.size()) / (1024.0 * 1024.0);
    state.counters["png_MB"] = double(prepared.data.size()) / (1024.0 * 1024.0);
    state.counters["width"] = prepared.width;
    state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PrepareLargePhotoAsPNG)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scrivlet
