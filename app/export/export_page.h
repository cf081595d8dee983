// A view-less preview page for an export's work: the preview's profile and
// its hardened page, with a channel of its own. Runs scripts once loaded and
// passes on what the page posts.
#pragma once

#include "preview/preview_page.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWebChannel;
class QWebEngineProfile;

namespace agendo::ui {

class PreviewBridge;

class ExportPage : public QObject {
    Q_OBJECT

public:
    // Shows the page at `url` (the preview's by default). The page must go
    // before `profile`, so this does too.
    ExportPage(QWebEngineProfile& profile, QObject* parent, const QUrl& url = PreviewPage::pageUrl);
    ~ExportPage() override;

    // Loads the page, unless it is loaded.
    void start();
    bool loaded() const { return loaded_; }
    // Runs `script` on the page, at once when it is loaded, else in turn once it is.
    void run(const QString& script);
    PreviewPage& page() { return *page_; }

    // A script that calls the page's `MD.<call>` (an async function of the
    // arguments `args`, JSON text each) and posts `{ type: <posted>, result }`,
    // or `{ type: 'exportFailed', message }` when it throws.
    static QString callScript(const QString& call, const QStringList& args, const QString& posted);

signals:
    void message(const QJsonObject& body);
    // The page didn't load, or its renderer ended under it; `problem` says
    // which, as what happened to the page ("didn't load").
    void failed(const QString& problem);

private:
    QUrl url_;
    PreviewPage* page_;
    PreviewBridge* bridge_;
    QWebChannel* channel_;
    bool loaded_ = false;
    QStringList waiting_;
};

}  // namespace agendo::ui
