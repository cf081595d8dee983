/*
 * Reduces a list of file URLs so that a still and its movie count as one picture. files first
 * collects the stems of the images, then goes through the list again in order: movies sharing a
 * stem are dropped, "pvt" and "livephoto" bundles are replaced by the still found inside, and
 * everything else passes unchanged.
 */
#include <scrivlet/image_sources.h>

#include <scrivlet/image_naming.h>

#include "text/file_name_order.h"
#include "text/path_text.h"
#include "text/unicode_text.h"

#include <system_error>

namespace scrivlet::ImageSources {
namespace {

namespace fs = std::filesystem;

QString lowercaseExtension(QStringView path) { return text::lowercased(path::extension(path)); }

// The bundle's still image: its first image entry by name.
std::optional<QUrl> stillImage(const QUrl& bundle)
{
    std::error_code error;
    std::vector<fs::path> images;
    for (fs::directory_iterator it(fs::path(bundle.toLocalFile().toStdString()), error), end; !error && it != end;
         it.increment(error)) {
        const QString name = QString::fromStdString(it->path().filename().string());
        if (ImageNaming::supportedExtensions().contains(lowercaseExtension(name))) images.push_back(it->path());
    }
    // A listing that fails part way counts as no still at all, so files drops the bundle.
    if (error || images.empty()) return std::nullopt;
    sortByFileName(images);
    return QUrl::fromLocalFile(QString::fromStdString(images.front().string()));
}

}  // namespace

const QSet<QString>& movieExtensions()
{
    static const QSet<QString> extensions{u"mov"_qs, u"mp4"_qs, u"m4v"_qs};
    return extensions;
}

QList<QUrl> files(const QList<QUrl>& urls)
{
    // Stems are lowercased and carry no folder, so "IMG_1.MOV" pairs with "img_1.heic" wherever
    // each lies. Collecting them first makes the order of the list irrelevant.
    QSet<QString> stills;
    for (const QUrl& url : urls) {
        const QString urlPath = url.path();
        if (ImageNaming::supportedExtensions().contains(lowercaseExtension(urlPath))) {
            stills.insert(text::lowercased(path::deletingExtension(path::lastComponent(urlPath))));
        }
    }
    QList<QUrl> out;
    for (const QUrl& url : urls) {
        const QString urlPath = url.path();
        const QString ext = lowercaseExtension(urlPath);
        if (ext == u"pvt" || ext == u"livephoto") {
            if (auto still = stillImage(url)) out.append(*still);
        } else if (!(movieExtensions().contains(ext) &&
                     stills.contains(text::lowercased(path::deletingExtension(path::lastComponent(urlPath)))))) {
            out.append(url);
        }
    }
    return out;
}

}  // namespace scrivlet::ImageSources
