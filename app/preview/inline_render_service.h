// The app's renderer of Mermaid diagrams and display formulas for the editor: one page without a
// view, shared by every editor of the process, on an off-the-record profile of its own. The page
// (inline.html) lays one block out at a time and posts it back as SVG over the web channel; the
// SVG is rasterised off the main thread.
#pragma once

#include "editor/inline_renderer.h"
#include "preview/inline_render_queue.h"

#include <QJsonObject>
#include <QObject>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;

namespace agendo::ui {

class PreviewBridge;
class PreviewPage;

class InlineRenderService : public QObject, public InlineRenderer {
    Q_OBJECT
public:
    // Its page loads on the first request. One serves the whole process.
    InlineRenderService(TimerClock& clock, InlineRenderQueue::Limits limits, QObject* parent = nullptr);
    ~InlineRenderService() override;

    std::optional<QImage> cached(const Key& key) const override { return queue_.cached(key); }
    void render(const Key& key, Done done) override;

    const InlineRenderQueue& queue() const { return queue_; }
    // None before the first request.
    QWebEnginePage* page() const;
    // Pixels per CSS pixel of the pictures; the screen's ratio unless set.
    void setScale(qreal scale) { scale_ = scale; }

private:
    void loadPage();
    void start(quint64 ticket, const Key& key);
    void received(const QJsonObject& message);

    InlineRenderQueue queue_;
    QWebEngineProfile* profile_ = nullptr;
    PreviewPage* page_ = nullptr;
    PreviewBridge* bridge_ = nullptr;
    QWebChannel* channel_ = nullptr;
    bool loading_ = false;
    qreal scale_ = 0;
};

}  // namespace agendo::ui
