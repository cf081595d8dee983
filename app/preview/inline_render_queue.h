// The bookkeeping of the inline renderer, apart from the page that renders: requests for one
// key merged into one rendering, one rendering at a time, requests held until the page is
// ready, a time-out per rendering, and finished pictures cached by age of storing within a
// count and a byte bound.
#pragma once

#include "editor/inline_renderer.h"
#include "model/timer_clock.h"

#include <QHash>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace agendo::ui {

class InlineRenderQueue {
public:
    using Key = InlineRenderer::Key;
    struct Limits {
        qsizetype count = 200;
        qsizetype bytes = 96 * 1024 * 1024;
        // A diagram whose rendering never settles must not hold up every editor.
        std::chrono::milliseconds timeout{10'000};
    };
    // `start` begins rendering a key; the owner answers with finish() and the same ticket.
    using Start = std::function<void(quint64 ticket, const Key& key)>;

    InlineRenderQueue(TimerClock& clock, Start start, Limits limits);
    ~InlineRenderQueue();

    std::optional<QImage> cached(const Key& key) const;
    void request(const Key& key, InlineRenderer::Done done);
    // Requests wait while the page is not ready; becoming ready starts them in request order.
    void setReady(bool ready);
    bool isReady() const { return ready_; }
    // The page failed to load: every waiting request is answered with nothing.
    void failAll();
    // The answer to a started rendering (a null image for a failure); a ticket that timed out
    // or was failed meanwhile is ignored.
    void finish(quint64 ticket, const QImage& image);

    bool isBusy() const { return inFlight_.has_value(); }
    qsizetype cacheBytes() const { return cacheBytes_; }
    qsizetype cacheCount() const { return qsizetype(cacheOrder_.size()); }

private:
    void pump();
    void store(const Key& key, const QImage& image);
    void answer(const Key& key, const QImage& image);

    TimerClock& clock_;
    Start start_;
    Limits limits_;
    std::unique_ptr<ClockTimer> timeout_;
    QHash<Key, QImage> cache_;
    std::deque<Key> cacheOrder_;
    qsizetype cacheBytes_ = 0;
    QHash<Key, std::vector<InlineRenderer::Done>> waiting_;
    std::deque<Key> queue_;
    struct InFlight {
        quint64 ticket;
        Key key;
    };
    std::optional<InFlight> inFlight_;
    quint64 nextTicket_ = 0;
    bool ready_ = false;
};

}  // namespace agendo::ui
