// A temporary repo for the preview tests; images come from the toolkit's fixtures.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "image_fixtures.h"

#include <filesystem>

namespace agendo::ui::preview_testing {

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
