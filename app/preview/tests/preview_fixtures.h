// A temporary repo and a PNG writer for the preview tests.
#pragma once

#include <QByteArray>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>

namespace agendo::ui::preview_testing {

inline QByteArray pngBytes(int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct TempRepo {
    QTemporaryDir dir;

    std::filesystem::path root() const { return std::filesystem::canonical(dir.path().toStdString()); }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

}  // namespace agendo::ui::preview_testing
