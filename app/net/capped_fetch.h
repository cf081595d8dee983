// One remote image fetched into memory for the preview or the editor's download: http and https
// only, redirects too; no cookies are sent or kept; the body is streamed and the transfer aborted
// as soon as it passes the byte cap, so a huge or endless answer never fills the memory; a
// transfer that stalls for the time-out fails. Main thread: `done` is called there exactly once,
// unless `context` is destroyed first (then the transfer is aborted and nothing is called).
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace agendo::ui {

struct FetchResult {
    enum class Outcome { Fetched, TooLarge, Failed };
    Outcome outcome = Outcome::Failed;
    QByteArray data;      // the whole body when fetched
    QString errorString;  // the network's description when failed
};

struct FetchLimits {
    qint64 maxBytes = 0;
    std::chrono::milliseconds timeout{30000};
};

// Whether the scheme, in any case, is "http" or "https".
bool isWebUrl(const QUrl& url);

// A URL that is no web URL fails at once (in a later turn of the event loop).
void fetchCapped(QNetworkAccessManager& network, const QUrl& url, FetchLimits limits, QObject* context,
                 std::function<void(FetchResult)> done);

}  // namespace agendo::ui
