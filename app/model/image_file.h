// A picture file open for reading. Its format is told by its bytes, never by its name: a photo
// saved under another suffix (a JPEG named .png) still shows, where a reader given the suffix
// would try only that format and fail.
#pragma once

#include <QFile>
#include <QImageReader>
#include <QString>

#include <memory>

namespace agendo::ui {

class ImageFile {
public:
    // Opened only when it is a regular file (see openRegularFile); turned upright by its
    // orientation when read.
    explicit ImageFile(const QString& path);

    bool isOpen() const { return file_ != nullptr; }
    // Why the file could not be opened, naming it; empty when it was.
    const QString& openFailure() const { return openFailure_; }
    QImageReader& reader() { return reader_; }

private:
    QString openFailure_;
    std::unique_ptr<QFile> file_;
    QImageReader reader_;  // declared last: it reads from `file_`, so it goes first
};

}  // namespace agendo::ui
