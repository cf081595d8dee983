/*
 * Registers the preview's custom URL schemes and turns their URLs back into what they stand for: a
 * file of the notes folder or a web address. Both parsers check scheme and host first and answer
 * nothing for a URL of another shape, so a caller needs to test only the optional. They keep no
 * state of their own.
 */
#include "preview/image_schemes.h"

#include <scrivlet/image_sources.h>

#include <QWebEngineUrlScheme>

namespace agendo::ui::ImageSchemes {

void registerSchemes()
{
    for (const QByteArray& name : {asset, remote, image}) {
        QWebEngineUrlScheme scheme(name);
        // Host syntax gives these URLs an authority of a host alone, without port or user; the
        // parsers below rely on that host.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

std::optional<std::filesystem::path> fileFor(const QUrl& url, const std::optional<std::filesystem::path>& notesFolder)
{
    if (!notesFolder) return std::nullopt;
    const QString scheme = url.scheme();
    const QString host = url.host();
    const bool known = (scheme == QString::fromLatin1(asset) && host == QStringLiteral("local"))
                       || (scheme == QString::fromLatin1(image) && host == QStringLiteral("copy"));
    if (!known || url.hasQuery() || url.hasFragment()) return std::nullopt;
    // Decoded and stripped of its leading slashes, the path becomes relative to the folder:
    // "/img/a%20b.png" is resolved as "img/a b.png".
    QString path = url.path(QUrl::FullyDecoded);
    while (path.startsWith(u'/')) path.remove(0, 1);
    return scrivlet::PreviewImagePath::resolve(path, *notesFolder);
}

std::optional<QUrl> remoteTarget(const QUrl& url)
{
    if (url.scheme() != QString::fromLatin1(remote) || url.host() != QStringLiteral("fetch") || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // Taken still encoded, so that the one decoding below undoes only the outer layer: "%2520"
    // becomes "%20", an escape that belongs to the web address itself.
    QString encoded = url.path(QUrl::FullyEncoded);
    while (encoded.startsWith(u'/')) encoded.remove(0, 1);
    const QUrl target(QUrl::fromPercentEncoding(encoded.toUtf8()), QUrl::StrictMode);
    const QString targetScheme = target.scheme().toLower();
    if (!target.isValid() || (targetScheme != QStringLiteral("http") && targetScheme != QStringLiteral("https"))) return std::nullopt;
    return target;
}

}  // namespace agendo::ui::ImageSchemes
