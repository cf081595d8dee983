#include "preview/image_scheme_handler.h"

#include "model/disk_file.h"
#include "net/capped_fetch.h"
#include "preview/image_schemes.h"

#include <scrivlet/image_ingest.h>

#include <QBuffer>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

namespace agendo::ui {

namespace {

// Enough bytes for every signature the sniffer knows, SVG's 1,024 included.
constexpr qint64 sniffLength = 4096;

// Answers with `device` (whose parent becomes the job) when its first bytes are an image.
bool answer(QWebEngineUrlRequestJob* job, QIODevice* device)
{
    const auto sniffed = scrivlet::ImageIngest::sniff(device->peek(sniffLength));
    if (!sniffed) return false;
    device->setParent(job);
    job->reply(sniffed->mime.toUtf8(), device);
    return true;
}

}  // namespace

ImageSchemeHandler::ImageSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

ImageSchemeHandler* ImageSchemeHandler::install(QWebEngineProfile& profile)
{
    auto* handler = new ImageSchemeHandler(&profile);
    profile.installUrlSchemeHandler(ImageSchemes::asset, handler);
    profile.installUrlSchemeHandler(ImageSchemes::remote, handler);
    return handler;
}

void ImageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestUrl().scheme() == QString::fromLatin1(ImageSchemes::remote))
        fetchRemote(job);
    else
        serveFile(job);
}

void ImageSchemeHandler::serveFile(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const auto file = ImageSchemes::fileFor(url, notesFolder_);
    if (!file) return fail(job, QStringLiteral("outside the notes folder: ") + url.toString(QUrl::FullyEncoded));
    // The engine reads the device on its own thread: a large image never stalls this one.
    QString failure;
    std::unique_ptr<QFile> device = openRegularFile(*file, &failure);
    if (!device) return fail(job, QStringLiteral("can't read ") + failure);
    if (!answer(job, device.get())) return fail(job, QStringLiteral("not an image: ") + url.toString(QUrl::FullyEncoded));
    device.release();  // the job owns it now
}

void ImageSchemeHandler::fetchRemote(QWebEngineUrlRequestJob* job)
{
    const auto target = ImageSchemes::remoteTarget(job->requestUrl());
    if (!remoteImagesAllowed_ || !target) return fail(job, QStringLiteral("remote images are off"));

    // The job is deleted when the engine stops the request: the fetch is aborted with it.
    fetchCapped(network_, *target, {remoteSizeLimit, remoteTimeout_}, job, [this, job](FetchResult result) {
        if (result.outcome == FetchResult::Outcome::TooLarge)
            return fail(job, QStringLiteral("download failed: image larger than 20 MiB"));
        if (result.outcome == FetchResult::Outcome::Failed)
            return fail(job, QStringLiteral("download failed: ") + result.errorString);
        auto* buffer = new QBuffer;
        buffer->setData(result.data);
        buffer->open(QIODevice::ReadOnly);
        if (!answer(job, buffer)) {
            delete buffer;
            fail(job, QStringLiteral("not an image: ") + job->requestUrl().toString(QUrl::FullyEncoded));
        }
    });
}

void ImageSchemeHandler::fail(QWebEngineUrlRequestJob* job, const QString& message)
{
    qWarning("Preview image: %s", qUtf8Printable(message));
    emit refused(message);
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
}

}  // namespace agendo::ui
