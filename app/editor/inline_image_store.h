// The local images shown inside the editor, shared by every editor. Each file is decoded once
// per modification time, on a worker, no larger than it can be drawn; an edited file has a new
// time and is read again.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace agendo::ui {

class InlineImageStore : public QObject {
    Q_OBJECT
public:
    // Decoded pixels kept, no larger than the tallest drawn image at double density.
    static constexpr int largestDecodedHeight = 840;
    static constexpr int largestDecodedWidth = 2400;

    static InlineImageStore& shared();
    explicit InlineImageStore(qsizetype byteLimit);

    // The picture of `file` as it is now, its device-independent size the file's at double
    // density; none when it is missing, unreadable or still being decoded. A decode is started
    // when needed, and `decoded` runs on the main thread once it has given a picture.
    std::optional<QImage> picture(const QString& file, const std::function<void()>& decoded);
    qsizetype bytes() const { return cache_.totalCost(); }

    // The decode a worker runs: none when the file is no image.
    static std::optional<QImage> decode(const QString& file);

private:
    QCache<QString, QImage> cache_;
    QHash<QString, std::vector<std::function<void()>>> decoding_;
    QSet<QString> unreadable_;
};

}  // namespace agendo::ui
