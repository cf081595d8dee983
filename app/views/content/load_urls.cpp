/*
 * Collects local files from clipboard or drop data, preferring the standard URL list and turning
 * to the GNOME format only when that list holds no local file. loadURLs() extracts the URLs before
 * it queues the completion, so the queued call never touches the data.
 */
#include "views/content/load_urls.h"

#include <QMetaObject>
#include <QMimeData>

namespace agendo::ui {
namespace {

const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

}  // namespace

QList<QUrl> fileURLs(const QMimeData& data)
{
    QList<QUrl> files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) files.append(url);
    }
    if (!files.isEmpty() || !data.hasFormat(gnomeCopiedFiles)) return files;
    // "copy" or "cut", then one URL a line.
    const QStringList lines = QString::fromUtf8(data.data(gnomeCopiedFiles)).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QUrl url(lines[index].trimmed());
        if (url.isLocalFile()) files.append(url);
    }
    return files;
}

bool carriesFiles(const QMimeData& data)
{
    return !fileURLs(data).isEmpty();
}

void loadURLs(const QMimeData& data, QObject* context, std::function<void(const QList<QUrl>&)> completion)
{
    QMetaObject::invokeMethod(
        context, [urls = fileURLs(data), completion = std::move(completion)] { completion(urls); },
        Qt::QueuedConnection);
}

QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) paths.append(url.toLocalFile());
    return paths;
}

}  // namespace agendo::ui
