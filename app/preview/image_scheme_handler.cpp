#include "preview/image_scheme_handler.h"

#include "preview/image_schemes.h"

#include <scrivlet/image_ingest.h>

#include <QBuffer>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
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

ImageSchemeHandler::ImageSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent)
{
    network_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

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
    auto* device = new QFile(QString::fromStdString(file->string()));
    if (!device->open(QIODevice::ReadOnly)) {
        delete device;
        return fail(job, QStringLiteral("can't read ") + QString::fromStdString(file->string()));
    }
    if (!answer(job, device)) {
        delete device;
        fail(job, QStringLiteral("not an image: ") + url.toString(QUrl::FullyEncoded));
    }
}

void ImageSchemeHandler::fetchRemote(QWebEngineUrlRequestJob* job)
{
    const auto target = ImageSchemes::remoteTarget(job->requestUrl());
    if (!remoteImagesAllowed_ || !target) return fail(job, QStringLiteral("remote images are off"));

    QNetworkRequest request(*target);
    request.setTransferTimeout(int(remoteTimeout_.count()));
    QNetworkReply* reply = network_.get(request);
    // The job is deleted when the engine stops the request; the pointer then reads null.
    QPointer<QWebEngineUrlRequestJob> live(job);
    connect(job, &QObject::destroyed, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& next) {
        const QString scheme = next.scheme().toLower();
        if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    auto* body = new QByteArray;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, body, live] {
        body->append(reply->readAll());
        if (body->size() > remoteSizeLimit) {
            reply->disconnect(this);
            reply->abort();
            if (live) fail(live, QStringLiteral("download failed: image larger than 20 MiB"));
            reply->deleteLater();
            delete body;
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, live] {
        reply->deleteLater();
        if (reply->isOpen()) body->append(reply->readAll());
        const std::unique_ptr<QByteArray> data(body);
        if (!live) return;
        if (reply->error() != QNetworkReply::NoError)
            return fail(live, QStringLiteral("download failed: ") + reply->errorString());
        auto* buffer = new QBuffer;
        buffer->setData(*data);
        buffer->open(QIODevice::ReadOnly);
        if (!answer(live, buffer)) {
            delete buffer;
            fail(live, QStringLiteral("not an image: ") + live->requestUrl().toString(QUrl::FullyEncoded));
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
