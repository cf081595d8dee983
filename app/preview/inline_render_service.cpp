/*
 * Renders Mermaid and math sources to pictures with one page that has no view. render() loads the
 * page when needed and hands the key to the queue, which calls start() to run the page's script
 * under a ticket. The page's answer comes through the bridge to received(), which has the SVG
 * rasterised on a pool thread and finishes the ticket back on the main thread. Failures finish
 * their ticket too, with a null image, so the queue can move on.
 */
#include "preview/inline_render_service.h"

#include "bridge/main_thread.h"
#include "preview/preview_bridge.h"
#include "preview/preview_page.h"
#include "preview/svg_raster.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QWebChannel>
#include <QWebEngineProfile>

namespace agendo::ui {

namespace {

// The largest picture taken of a rendering, in CSS pixels; more is cut off.
constexpr qreal largestWidth = 1200;
constexpr qreal largestHeight = 4000;

// A JSON document holds an array or object at its top, so the value is wrapped in an array and the
// brackets are cut off: ["x"] becomes "x", a script literal with quotes and line breaks escaped.
QString scriptValue(const QJsonValue& value)
{
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

}  // namespace

InlineRenderService::InlineRenderService(TimerClock& clock, InlineRenderQueue::Limits limits, QObject* parent)
    : QObject(parent), queue_(clock, [this](quint64 ticket, const Key& key) { start(ticket, key); }, limits)
{
}

// The page is created without a parent and is deleted here. The profile, a child of the service,
// goes later, in QObject's destructor. Without a request there was no page, and deleting null does
// nothing.
InlineRenderService::~InlineRenderService()
{
    // The page must go before its profile.
    delete page_;
}

QWebEnginePage* InlineRenderService::page() const
{
    return page_;
}

void InlineRenderService::render(const Key& key, Done done)
{
    // True for the first request and for one after a failed load; requests made during a load just
    // wait in the queue.
    if (!queue_.isReady() && !loading_) loadPage();
    queue_.request(key, std::move(done));
}

void InlineRenderService::loadPage()
{
    if (!page_) {
        // A profile without a storage name is off the record: nothing of it reaches the disk.
        profile_ = new QWebEngineProfile(this);
        page_ = new PreviewPage(profile_, nullptr, PreviewPage::inlinePageUrl);
        page_->setBackgroundColor(Qt::transparent);
        bridge_ = new PreviewBridge(this);
        channel_ = new QWebChannel(this);
        channel_->registerObject(QStringLiteral("bridge"), bridge_);
        page_->setWebChannel(channel_);
        connect(bridge_, &PreviewBridge::message, this, &InlineRenderService::received);
        connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            // Both flags are down before failAll() runs the callbacks, so one that requests again
            // starts a new load instead of waiting for the failed one.
            loading_ = false;
            queue_.setReady(ok);
            // Everyone waiting hears nothing; the next request loads the page again.
            if (!ok) queue_.failAll();
        });
    }
    loading_ = true;
    queue_.setReady(false);
    page_->load(PreviewPage::inlinePageUrl);
}

void InlineRenderService::start(quint64 ticket, const Key& key)
{
    const QString kind = key.kind == Kind::Mermaid ? QStringLiteral("mermaid") : QStringLiteral("math");
    // This form of arg() fills the four places in a single pass, so a "%1" inside the source stays
    // as written. It takes strings only, hence the ticket as text.
    page_->runJavaScript(QStringLiteral("window.Inline.render(%1, %2, %3, %4)")
                             .arg(QString::number(ticket), scriptValue(kind), scriptValue(key.source),
                                  key.dark ? QStringLiteral("true") : QStringLiteral("false")));
}

void InlineRenderService::received(const QJsonObject& message)
{
    // A missing id reads as 0, which matches no rendering, as tickets start at 1.
    const quint64 ticket = quint64(message.value(QStringLiteral("id")).toDouble());
    if (message.value(QStringLiteral("type")).toString() != QStringLiteral("rendered")) {
        queue_.finish(ticket, QImage());
        return;
    }
    const qreal width = message.value(QStringLiteral("w")).toDouble();
    const qreal height = message.value(QStringLiteral("h")).toDouble();
    // A missing or non-numeric size reads as 0 and counts as a failure.
    if (!(width > 0 && height > 0)) {
        queue_.finish(ticket, QImage());
        return;
    }
    // Each side is limited by itself: 1500 by 300 becomes 1200 by 300.
    const QSizeF size(std::min(width, largestWidth), std::min(height, largestHeight));
    // Read here, on the main thread; the worker gets plain values and only passes the pointer on.
    // A ticket that times out during the rasterising is ignored by finish().
    const qreal scale = scale_ > 0 ? scale_ : qApp->devicePixelRatio();
    QPointer<InlineRenderService> self = this;
    QThreadPool::globalInstance()->start(
        [self, ticket, size, scale, svg = message.value(QStringLiteral("svg")).toString().toUtf8()] {
            QImage image = rasteriseSvg(svg, size, scale);
            postToMainThread(self, [ticket, image = std::move(image)](InlineRenderService& service) {
                service.queue_.finish(ticket, image);
            });
        });
}

}  // namespace agendo::ui
