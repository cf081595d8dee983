// The preview's web page: loads nothing but the app's own page. Links the
// reader activates and copy requests go to the controller instead.
#pragma once

#include <QWebEnginePage>

#include <functional>

namespace agendo::ui {

class PreviewPage : public QWebEnginePage {
    Q_OBJECT

public:
    static inline const QUrl pageUrl{QStringLiteral("qrc:/preview/index.html")};

    PreviewPage(QWebEngineProfile* profile, QObject* parent);

signals:
    void copyImageRequested(const QUrl& url);
    void externalLinkRequested(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

}  // namespace agendo::ui
