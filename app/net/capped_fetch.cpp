#include "net/capped_fetch.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace agendo::ui {

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

namespace {

// The server answered with an error status: its body is the answer all the same (an error page
// is no image, and the caller says so).
bool isServerAnswer(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

}  // namespace

void fetchCapped(QNetworkAccessManager& network, const QUrl& url, FetchLimits limits, QObject* context,
                 std::function<void(FetchResult)> done)
{
    if (!isWebUrl(url)) {
        QTimer::singleShot(0, context, [done = std::move(done), url] {
            done({FetchResult::Outcome::Failed, {}, QStringLiteral("Protocol \"%1\" is not supported").arg(url.scheme())});
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(int(limits.timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& next) {
        // A redirect to file: or another scheme must not read anything local.
        if (isWebUrl(next)) emit reply->redirectAllowed();
        else reply->abort();
    });
    struct State {
        QByteArray body;
        bool tooLarge = false;
    };
    auto state = std::make_shared<State>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, limits] {
        if (state->tooLarge) return;
        state->body.append(reply->readAll());
        if (state->body.size() > limits.maxBytes) {
            state->tooLarge = true;
            state->body.clear();
            reply->abort();
        }
    });
    // The abort that the context's destruction causes finishes the reply while the context is
    // half gone: the guard reads null from the start of its destruction.
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, state, limits, done = std::move(done), alive = QPointer<QObject>(context)] {
                         if (!alive) return;
                         if (!state->tooLarge && reply->isOpen()) state->body.append(reply->readAll());
                         if (state->tooLarge || state->body.size() > limits.maxBytes)
                             return done({FetchResult::Outcome::TooLarge, {}, {}});
                         if (reply->error() != QNetworkReply::NoError && !isServerAnswer(reply->error()))
                             return done({FetchResult::Outcome::Failed, {}, reply->errorString()});
                         done({FetchResult::Outcome::Fetched, std::move(state->body), {}});
                     });
}

}  // namespace agendo::ui
