/*
 * Carries one image from input to Markdown reference: placeImage loads it, has it prepared and
 * passes it to storeImage, which names it, stores it through the repo and builds the reference
 * from the link the repo returns. Errors pass through as exceptions; errorDescription and
 * imageFailure turn them into text for the caller.
 */
#include "editor/image_placement.h"

#include "bridge/agendo_error.h"

#include <scrivlet/image_naming.h>

#include "agendo_core_wrappers.h"

#include <QFileInfo>
#include <QLocale>

namespace agendo::ui {

qsizetype maxImageInput(bool convertToPNG)
{
    return scrivlet::ImageLimits::maxInput(convertToPNG);
}

QString storedImageName(const scrivlet::PreparedImage& image, const QDateTime& now)
{
    const QString lower = image.filename.toLower();
    QString stem;
    if (lower.startsWith(u"pasted-image")) stem = QStringLiteral("pasted");
    else if (lower.startsWith(u"downloaded-image")) stem = QStringLiteral("image");
    else return image.filename;
    // The C locale keeps the digits plain whatever the user's language. The extension is the
    // prepared image's, which may differ from the input's after conversion.
    return stem + u'-' + QLocale::c().toString(now, QStringLiteral("yyyyMMdd-HHmmss")) + u'.' + image.ext;
}

QString storeImage(const ImageDestination& destination, const scrivlet::PreparedImage& image, const QDateTime& now)
{
    const QString name = storedImageName(image, now);
    using scrivlet::ImageNaming::markdownPath;
    if (destination.isSpec) {
        const AddedAttachment added = destination.repo->addAttachmentBytes(destination.mdPath, name, image.data);
        return QStringLiteral("![](%1)").arg(markdownPath(added.link, scrivlet::ImagePathStyle::AngleBrackets));
    }
    const QString link = destination.repo->storeImage(destination.mdPath, name, image.data);
    QString alt = QFileInfo(name).completeBaseName();
    // Brackets would upset the alt text's own pair: "plan [v2].png" gives the alt text "plan v2".
    alt.remove(u'[').remove(u']');
    // Both values go into one arg() call, so a "%2" within a file name is not taken for the second
    // placeholder.
    return QStringLiteral("![%1](%2)").arg(alt, markdownPath(link, scrivlet::ImagePathStyle::AngleBrackets));
}

QString placeImage(const ImageInput& input, const ImageDestination& destination, bool convertToPNG)
{
    const ImageInput::Loaded loaded = input.load(maxImageInput(convertToPNG));
    return storeImage(destination, scrivlet::ImageIngest::prepare(loaded.data, loaded.name, convertToPNG));
}

QString errorDescription(const std::exception& error)
{
    if (const auto* ingest = dynamic_cast<const scrivlet::ImageIngestError*>(&error)) return ingest->message();
    if (const auto* core = dynamic_cast<const AgendoError*>(&error)) return core->msg();
    // what() would add the operation and the paths; the code's message is the reason alone.
    if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&error))
        return QString::fromStdString(file->code().message());
    return QString::fromLocal8Bit(error.what());
}

QString imageFailure(const std::exception& error, const QString& name, bool prefixed)
{
    const bool ownMessage = dynamic_cast<const scrivlet::ImageIngestError*>(&error) != nullptr;
    return ownMessage && !prefixed ? errorDescription(error) : name + QStringLiteral(": ") + errorDescription(error);
}

}  // namespace agendo::ui
