/*
 * Hands out local pictures from a cache limited by bytes, and decodes missing ones on the global
 * thread pool. One key per file and modification time links the cache, the waiting callbacks and
 * the failures. The worker runs only the static decode; its result is posted to the main thread,
 * where the containers change without a lock.
 */
#include "editor/inline_image_store.h"

#include "bridge/main_thread.h"
#include "editor/inline_display.h"
#include "model/image_file.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace agendo::ui {

InlineImageStore& InlineImageStore::shared()
{
    static InlineImageStore store(InlineDisplay::imageCacheBytes);
    return store;
}

InlineImageStore::InlineImageStore(qsizetype byteLimit)
{
    cache_.setMaxCost(byteLimit);
}

std::optional<QImage> InlineImageStore::decode(const QString& file)
{
    ImageFile picture(file);
    if (!picture.isOpen()) return std::nullopt;
    QImageReader& reader = picture.reader();
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // A file of 4800 by 1000 pixels gets min(1, 0.5, 0.84) = 0.5 and decodes to 2400 by 500;
        // smaller files are never enlarged.
        const double scale = std::min({1.0, double(largestDecodedWidth) / full.width(),
                                       double(largestDecodedHeight) / full.height()});
        if (scale < 1) reader.setScaledSize((QSizeF(full) * scale).toSize().expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Rotated by its orientation, the picture may have turned.
    QSizeF natural = full.isValid() ? QSizeF(full) : QSizeF(image.size());
    // The reader's size predates rotation: 4000 by 3000 decoded as 840 by 1120 makes the natural
    // size 3000 by 4000, so the ratio is 840 / 1500 = 0.56.
    if ((image.width() > image.height()) != (natural.width() > natural.height())) natural.transpose();
    // Image files are shown at double density, whatever size they were decoded at.
    image.setDevicePixelRatio(image.width() / (natural.width() / 2));
    return image;
}

std::optional<QImage> InlineImageStore::picture(const QString& file, const std::function<void()>& decoded)
{
    const QFileInfo info(file);
    const qint64 modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
    if (modified <= 0) return std::nullopt;
    const QString key = file + u'|' + QString::number(double(modified) / 1000, 'f', 3);
    if (const QImage* found = cache_.object(key)) return *found;
    // A failed file is not tried again until its modification time, and so its key, changes.
    if (unreadable_.contains(key)) return std::nullopt;
    auto waiting = decoding_.find(key);
    if (waiting != decoding_.end()) {
        waiting->push_back(decoded);
        return std::nullopt;
    }
    decoding_[key].push_back(decoded);
    QPointer<InlineImageStore> self = this;
    QThreadPool::globalInstance()->start([self, file, key] {
        std::optional<QImage> picture = decode(file);
        postToMainThread(self, [key, picture = std::move(picture)](InlineImageStore& store) {
            // Taking the list out first lets a callback call picture() again without altering the
            // list being walked.
            std::vector<std::function<void()>> callbacks = store.decoding_.take(key);
            if (!picture) {
                store.unreadable_.insert(key);
                return;
            }
            // Inserted before the callbacks run, so they can find it; the cache owns the copy and
            // may evict it.
            store.cache_.insert(key, new QImage(*picture), picture->sizeInBytes());
            for (const auto& callback : callbacks) callback();
        });
    });
    return std::nullopt;
}

}  // namespace agendo::ui
