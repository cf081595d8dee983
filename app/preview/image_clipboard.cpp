/*
 * Resolves an image link to a file, reads it whole and offers the bytes to the clipboard, judging
 * them by their content and not by the file's name; a failure at any step gives the same message.
 */
#include "preview/image_clipboard.h"

#include "model/disk_file.h"
#include "preview/image_schemes.h"

#include <scrivlet/image_ingest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace agendo::ui::ImageClipboard {

QString copy(const QUrl& link, const std::optional<std::filesystem::path>& notesFolder)
{
    const auto file = ImageSchemes::fileFor(link, notesFolder);
    bool copied = false;
    if (file) {
        const std::unique_ptr<QFile> input = openRegularFile(*file);
        copied = input && writeImage(input->readAll(), *QGuiApplication::clipboard());
    }
    if (copied) return copiedMessage;
    qWarning("Copy image failed: %s", qUtf8Printable(link.toString(QUrl::FullyEncoded)));
    return failedMessage;
}

bool writeImage(const QByteArray& data, QClipboard& clipboard)
{
    const auto sniffed = scrivlet::ImageIngest::sniff(data);
    if (!sniffed) return false;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(sniffed->mime, data);
    // Other programs paste PNG directly; for every other type they need a decoded image beside it.
    if (sniffed->mime != QStringLiteral("image/png")) {
        const QImage image = QImage::fromData(data);
        // Decoding comes before the clipboard is touched, so bytes that merely begin like an image
        // leave its former content in place.
        if (image.isNull()) return false;
        mime->setImageData(image);
    }
    // The clipboard takes ownership here, hence the release; on the early return above, the
    // unique_ptr frees the data.
    clipboard.setMimeData(mime.release());
    return true;
}

}  // namespace agendo::ui::ImageClipboard
