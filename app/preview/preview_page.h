// The preview's web page (and the inline renderer's): loads nothing but the app's own page. Links the
// reader activates and copy requests go to the controller instead.
#pragma once

#include <QWebEnginePage>

#include <functional>

namespace agendo::ui {

class PreviewPage : public QWebEnginePage {
    Q_OBJECT

public:
    static inline const QUrl pageUrl{QStringLiteral("qrc:/preview/index.html")};

    static inline const QUrl inlinePageUrl{QStringLiteral("qrc:/preview/inline.html")};
    // Draws an export's diagrams.
    static inline const QUrl drawingPageUrl{QStringLiteral("qrc:/preview/drawing.html")};

    // `url` is the one page it may show.
    PreviewPage(QWebEngineProfile* profile, QObject* parent, const QUrl& url = pageUrl);

    // For a page no view shows: the engine takes it for hidden and then runs
    // its timers about once a second, which the diagram renderer waits on.
    void runAsShown();

signals:
    void copyImageRequested(const QUrl& url);
    // Any link clicked in the page: whether it may leave is decided where it is opened.
    void externalLinkRequested(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl url_;
};

}  // namespace agendo::ui
