/*
 * Keeps a web page working without a view: the constructor wires the channel and signals, start()
 * begins the load, and run() queues scripts until it succeeds. Answers come back only as messages
 * through the bridge, since run() ignores a script's return value.
 */
#include "export/export_page.h"

#include "preview/preview_bridge.h"
#include "preview/preview_controller.h"

#include <QWebChannel>

#include <utility>

namespace agendo::ui {

namespace {

// The words finish failed()'s sentence: a crash with code 11 reads "lost its renderer, which
// crashed (exit code 11)".
QString terminationCause(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus: return QStringLiteral("ended");
    case QWebEnginePage::AbnormalTerminationStatus: return QStringLiteral("failed");
    case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("crashed");
    case QWebEnginePage::KilledTerminationStatus: return QStringLiteral("was killed");
    }
    return QStringLiteral("ended");
}

}  // namespace

ExportPage::ExportPage(QWebEngineProfile& profile, QObject* parent, const QUrl& url)
    : QObject(parent), url_(url), page_(new PreviewPage(&profile, this, url)), bridge_(new PreviewBridge(this)), channel_(new QWebChannel(this))
{
    channel_->registerObject(QStringLiteral("bridge"), bridge_);
    page_->setWebChannel(channel_);
    page_->runAsShown();
    page_->setBackgroundColor(PreviewController::pageBackground(QStringLiteral("light")));
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) return emit failed(QStringLiteral("didn't load"));
        loaded_ = true;
        // loaded_ is set first, or run() would queue each script again. The exchange empties the
        // queue, so a second loadFinished repeats none.
        for (const QString& script : std::exchange(waiting_, {})) run(script);
    });
    connect(bridge_, &PreviewBridge::message, this, &ExportPage::message);
    // Nothing of the page would ever post again.
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                emit failed(QStringLiteral("lost its renderer, which %1 (exit code %2)").arg(terminationCause(status)).arg(exitCode));
            });
}

ExportPage::~ExportPage()
{
    // Its renderer ends with it, and no one is told.
    disconnect(page_, nullptr, this, nullptr);
    // Deleted by hand, so it goes before the bridge and channel, which the QObject destructor
    // removes later.
    delete page_;
}

void ExportPage::start()
{
    if (!loaded_) page_->load(url_);
}

void ExportPage::run(const QString& script)
{
    if (loaded_)
        page_->runJavaScript(script);
    else
        waiting_.append(script);
}

// `call`, `posted` and the arguments go in unescaped: "drawEach", {"false", "[]"} and
// "diagramsDrawn" give `post({ type: 'diagramsDrawn', result: await MD.drawEach(false,[]) })`.
QString ExportPage::callScript(const QString& call, const QStringList& args, const QString& posted)
{
    // One pass of substitution: a %1 in an argument stays as it is.
    return QStringLiteral(R"((async () => {
  const post = (body) => window.webkit.messageHandlers.md.postMessage(body);
  try {
    post({ type: '%1', result: await MD.%2(%3) });
  } catch (e) {
    post({ type: 'exportFailed', message: String(e) });
  }
})())")
        .arg(posted, call, args.join(u','));
}

}  // namespace agendo::ui
