// The images a paste, a drop or the image picker brings into the editor: files on disk, or bytes
// with the name to give them. Reading a clipboard or drop looks only at what it holds (one stat
// per file); walking dropped folders and loading the bytes is work for a background thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QMimeData;

namespace agendo::ui {

struct ImageInput {
    enum class Kind { File, Data };
    Kind kind = Kind::File;
    QString path;     // File: absolute path (a folder until expanded)
    QByteArray data;  // Data
    QString name;     // Data: the file name to use

    static ImageInput file(QString path) { return {Kind::File, std::move(path), {}, {}}; }
    static ImageInput bytes(QByteArray data, QString name) { return {Kind::Data, {}, std::move(data), std::move(name)}; }
    // The data's name, or the file's last path component.
    QString displayName() const;

    struct Loaded {
        QByteArray data;
        QString name;
    };
    // Throws scrivlet::ImageIngestError (tooLarge past `maxBytes`, invalid for no regular file)
    // or std::runtime_error with the system's reason when the file can't be read.
    Loaded load(qsizetype maxBytes) const;

    // The MIME types whose data may be an image: PNG, TIFF and every type the image readers know.
    static const QSet<QString>& readableImageTypes();
    // Local files first: the image files and the folders among them, in order (nothing when none
    // is left); data is not looked at once files are there. Text that came with rich text or HTML
    // is text. Else the first readable image type whose bytes are an image, named
    // "pasted-image." + the type's extension.
    static std::optional<std::vector<ImageInput>> read(const QMimeData& source);
    // Whether read() may find something, without reading any data.
    static bool canRead(const QMimeData& source);
    // Folders walked (their image files sorted by path), live-photo bundles replaced by their
    // still image, movies beside their still image and everything that is no image dropped.
    // Reads the disk: not on the UI thread.
    static std::vector<ImageInput> expanded(const std::vector<ImageInput>& inputs);

    friend bool operator==(const ImageInput&, const ImageInput&) = default;
};

// The local files among the source's URLs, in order.
QList<QUrl> localFileUrls(const QMimeData& source);
// Text copied from a document or a web page: a string together with rich text or HTML.
bool isRichText(const QMimeData& source);

}  // namespace agendo::ui
