/*
 * Holds a web page to one address: a main-frame navigation to the URL given at construction goes
 * through, and others are refused. Links in the copy scheme and clicked links leave as signals
 * instead of loads. The constructor also switches off file, remote, window, clipboard and plugin
 * access for the page's content.
 */
#include "preview/preview_page.h"

#include "preview/image_schemes.h"

#include <QWebEngineSettings>

namespace agendo::ui {

PreviewPage::PreviewPage(QWebEngineProfile* profile, QObject* parent, const QUrl& url)
    : QWebEnginePage(profile, parent), url_(url)
{
    // Repo images reach the page through the asset scheme alone; nothing else of the disk or the web.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Tested before the click, so a copy link is not also reported as an external one.
    if (url.scheme() == QString::fromLatin1(ImageSchemes::image)) {
        emit copyImageRequested(url);
        return false;
    }
    if (type == NavigationTypeLinkClicked) {
        emit externalLinkRequested(url);
        return false;
    }
    return isMainFrame && url == url_;
}

void PreviewPage::runAsShown()
{
    // Each load starts hidden again.
    connect(this, &QWebEnginePage::loadStarted, this, [this] { setVisible(true); });
    connect(this, &QWebEnginePage::loadFinished, this, [this] { setVisible(true); });
}

}  // namespace agendo::ui
