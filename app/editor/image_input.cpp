/*
 * Turns clipboard or drop contents into image inputs, and those into bytes with a name. The steps
 * run in order: read() picks the candidates, expanded() replaces folders by the image files
 * inside, and load() fetches the bytes of one input. A folder that reaches load() unexpanded is
 * refused as invalid. canRead() is the cheap question asked ahead of read(), and both share the
 * same tests for files and rich text.
 */
#include "editor/image_input.h"

#include "model/disk_file.h"

#include <scrivlet/image_ingest.h>
#include <scrivlet/image_naming.h>
#include <scrivlet/image_sources.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>

#include <algorithm>
#include <stdexcept>

namespace agendo::ui {

QString ImageInput::displayName() const
{
    return kind == Kind::Data ? name : QFileInfo(path).fileName();
}

ImageInput::Loaded ImageInput::load(qsizetype maxBytes) const
{
    if (kind == Kind::Data) {
        if (data.size() > maxBytes) throw scrivlet::ImageIngestError::tooLarge();
        return {data, name};
    }
    const QFileInfo info(path);
    if (!info.exists()) throw std::runtime_error(QStringLiteral("The file doesn't exist.").toStdString());
    if (!info.isFile()) throw scrivlet::ImageIngestError::invalid();
    // Refuses a large file before any of it is read; the check at the end covers one that grew in
    // between.
    if (info.size() > maxBytes) throw scrivlet::ImageIngestError::tooLarge();
    // Examined again once open: the name may have been swapped for a pipe meanwhile.
    QString failure;
    const std::unique_ptr<QFile> file = openRegularFile(QFile::encodeName(path).toStdString(), &failure);
    if (!file) throw std::runtime_error(failure.toStdString());
    // A large file is mapped rather than copied; the copy below detaches from the mapping.
    QByteArray bytes;
    if (uchar* mapped = file->map(0, file->size())) {
        bytes = QByteArray(reinterpret_cast<const char*>(mapped), file->size());
        file->unmap(mapped);
    } else {
        // An empty file can't be mapped and comes through here. readAll() returns an empty array
        // for a failure as well as for an empty file, so only error() tells them apart.
        bytes = file->readAll();
        if (file->error() != QFileDevice::NoError) throw std::runtime_error(file->errorString().toStdString());
    }
    if (bytes.size() > maxBytes) throw scrivlet::ImageIngestError::tooLarge();
    return {std::move(bytes), info.fileName()};
}

const QSet<QString>& ImageInput::readableImageTypes()
{
    static const QSet<QString> types = [] {
        // PNG and TIFF are listed even when no installed image reader reports them.
        QSet<QString> found{QStringLiteral("image/png"), QStringLiteral("image/tiff")};
        for (const QByteArray& mime : QImageReader::supportedMimeTypes()) found.insert(QString::fromLatin1(mime));
        return found;
    }();
    return types;
}

QList<QUrl> localFileUrls(const QMimeData& source)
{
    QList<QUrl> files;
    if (!source.hasUrls()) return files;
    for (const QUrl& url : source.urls()) {
        if (url.isLocalFile()) files.append(url);
    }
    return files;
}

bool isRichText(const QMimeData& source)
{
    // HTML without plain text doesn't count, so an image that comes with HTML alone is still taken
    // as an image.
    return source.hasText() && (source.hasHtml() || source.hasFormat(QStringLiteral("text/rtf")) ||
                                source.hasFormat(QStringLiteral("text/richtext")));
}

std::optional<std::vector<ImageInput>> ImageInput::read(const QMimeData& source)
{
    const QList<QUrl> files = localFileUrls(source);
    if (!files.isEmpty()) {
        std::vector<ImageInput> inputs;
        for (const QUrl& url : files) {
            // Folders are walked later, off this thread.
            if (scrivlet::ImageNaming::isImage(url) || QFileInfo(url.toLocalFile()).isDir())
                inputs.push_back(file(url.toLocalFile()));
        }
        // Files were there but none is an image or a folder; the source's other data stays unread.
        if (inputs.empty()) return std::nullopt;
        return inputs;
    }
    if (isRichText(source)) return std::nullopt;
    // The source's own order of formats decides. A type with empty data, or with bytes that aren't
    // recognised as an image, gives way to the next one.
    for (const QString& type : source.formats()) {
        if (!readableImageTypes().contains(type)) continue;
        QByteArray found = source.data(type);
        if (found.isEmpty() || !scrivlet::ImageIngest::sniff(found)) continue;
        const QString ext = QMimeDatabase().mimeTypeForName(type).preferredSuffix();
        return std::vector<ImageInput>{
            bytes(std::move(found), QStringLiteral("pasted-image.") + (ext.isEmpty() ? QStringLiteral("png") : ext))};
    }
    return std::nullopt;
}

bool ImageInput::canRead(const QMimeData& source)
{
    // Any local file is enough here, even one that read() will drop, so true is no promise of a
    // result.
    if (!localFileUrls(source).isEmpty()) return true;
    if (isRichText(source)) return false;
    const QStringList formats = source.formats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QString& type) { return readableImageTypes().contains(type); });
}

namespace {

// A live-photo bundle is a folder the toolkit reads as one image.
bool isBundle(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"pvt" || suffix == u"livephoto";
}

}  // namespace

std::vector<ImageInput> ImageInput::expanded(const std::vector<ImageInput>& inputs)
{
    std::vector<ImageInput> out;
    QList<QUrl> files;
    // Hands over a whole run of neighbouring files at once, since a movie can only be matched with
    // its still image when both are in the list. Bytes between files end the run, which keeps the
    // order: a.png, bytes, b.png come out in that sequence.
    const auto flushFiles = [&] {
        for (const QUrl& url : scrivlet::ImageSources::files(files)) {
            const QFileInfo info(url.toLocalFile());
            if (scrivlet::ImageNaming::isImage(url) && !info.isDir()) out.push_back(file(url.toLocalFile()));
        }
        files.clear();
    };
    for (const ImageInput& input : inputs) {
        if (input.kind == Kind::Data) {
            flushFiles();
            out.push_back(input);
        } else if (QFileInfo(input.path).isDir() && !isBundle(input.path)) {
            QStringList found;
            // Folders are listed as well, so that bundles inside a dropped folder are found; a
            // plain folder that gets through is dropped by the isDir() test in flushFiles.
            QDirIterator walk(input.path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (walk.hasNext()) found.append(walk.next());
            // The walk follows the file system's order, which may differ from one machine to the
            // next.
            std::sort(found.begin(), found.end());
            for (const QString& path : found) files.append(QUrl::fromLocalFile(path));
        } else {
            files.append(QUrl::fromLocalFile(input.path));
        }
    }
    flushFiles();
    return out;
}

}  // namespace agendo::ui
