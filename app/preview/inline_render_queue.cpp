/*
 * Runs requested renderings one at a time and hands each picture to the callers who asked for its
 * key. A request is answered from the cache, joins those already waiting for the key, or queues
 * the key. pump() starts the front key when the page is ready and nothing is in flight; finish()
 * stores the picture, answers the callers and pumps again.
 */
#include "preview/inline_render_queue.h"

namespace agendo::ui {

InlineRenderQueue::InlineRenderQueue(TimerClock& clock, Start start, Limits limits)
    : clock_(clock), start_(std::move(start)), limits_(limits)
{
    // A time-out counts as a failed rendering: the null image isn't cached, so a later request
    // tries the key again.
    timeout_ = clock_.createTimer([this] {
        if (inFlight_) finish(inFlight_->ticket, QImage());
    });
}

InlineRenderQueue::~InlineRenderQueue() = default;

std::optional<QImage> InlineRenderQueue::cached(const Key& key) const
{
    auto found = cache_.constFind(key);
    if (found == cache_.constEnd()) return std::nullopt;
    return *found;
}

void InlineRenderQueue::request(const Key& key, InlineRenderer::Done done)
{
    if (std::optional<QImage> picture = cached(key)) {
        done(*picture);
        return;
    }
    // A key has an entry here while it is queued or in flight, which keeps it from being queued
    // twice.
    auto found = waiting_.find(key);
    if (found != waiting_.end()) {
        found->push_back(std::move(done));
        return;
    }
    waiting_[key].push_back(std::move(done));
    queue_.push_back(key);
    pump();
}

void InlineRenderQueue::setReady(bool ready)
{
    ready_ = ready;
    pump();
}

void InlineRenderQueue::failAll()
{
    timeout_->stop();
    inFlight_.reset();
    queue_.clear();
    // Moved out before the callbacks run: a callback that requests again adds to the fresh map,
    // not to the one being walked.
    QHash<Key, std::vector<InlineRenderer::Done>> waiting = std::exchange(waiting_, {});
    for (auto it = waiting.begin(); it != waiting.end(); ++it)
        for (const InlineRenderer::Done& done : it.value()) done(QImage());
}

void InlineRenderQueue::finish(quint64 ticket, const QImage& image)
{
    if (!inFlight_ || inFlight_->ticket != ticket) return;
    timeout_->stop();
    Key key = std::move(inFlight_->key);
    // Cleared before the callbacks run. A callback that makes a new request may start the next
    // rendering itself; the pump() below then finds it in flight and returns.
    inFlight_.reset();
    if (!image.isNull()) store(key, image);
    answer(key, image);
    pump();
}

void InlineRenderQueue::answer(const Key& key, const QImage& image)
{
    std::vector<InlineRenderer::Done> callbacks = waiting_.take(key);
    for (const InlineRenderer::Done& done : callbacks) done(image);
}

void InlineRenderQueue::pump()
{
    if (!ready_ || inFlight_ || queue_.empty()) return;
    Key key = std::move(queue_.front());
    queue_.pop_front();
    // Tickets count from 1. The ticket and the timer are set before start_ runs, so an answer
    // given from within it already matches.
    inFlight_ = InFlight{++nextTicket_, key};
    timeout_->start(limits_.timeout);
    start_(inFlight_->ticket, key);
}

void InlineRenderQueue::store(const Key& key, const QImage& image)
{
    if (cache_.contains(key)) return;
    cache_.insert(key, image);
    cacheOrder_.push_back(key);
    cacheBytes_ += image.sizeInBytes();
    // The oldest stored go first, whether used since or not; the newest always stays.
    while (cacheOrder_.size() > 1 &&
           (qsizetype(cacheOrder_.size()) > limits_.count || cacheBytes_ > limits_.bytes)) {
        // With a count limit of 200, storing the 201st picture drops the first. A single picture
        // above the byte limit is kept alone.
        cacheBytes_ -= cache_.take(cacheOrder_.front()).sizeInBytes();
        cacheOrder_.pop_front();
    }
}

}  // namespace agendo::ui
