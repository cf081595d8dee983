/*
 * Tests the rendering of diagrams and formulas at two levels. The queue tests stand in for the
 * page: a callback notes the ticket and key of a started rendering, the test finishes it by hand,
 * and a manual clock makes timeouts exact. The service tests load the actual page and wait on
 * event loops for its answers. Queue state carries on from step to step within a test, so the
 * order of the calls matters.
 */
#include "preview/inline_render_queue.h"
#include "preview/inline_render_service.h"
#include "testing/manual_clock.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <optional>

namespace agendo::ui {
namespace {

using namespace std::chrono_literals;
using Key = InlineRenderer::Key;

// Different numbers give different sources, hence different keys: `diagram(1)` is the graph
// `A-->B1`. The dark flag is part of the key too.
Key diagram(int n, bool dark = false)
{
    return {InlineRenderer::Kind::Mermaid, QStringLiteral("graph TD\nA-->B%1").arg(n), dark};
}

QImage picture(int width = 10, int height = 10)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

// A queue whose renderings the test finishes by hand.
struct Queue {
    // The clock and the list come before the queue, whose constructor takes the clock and a
    // callback that writes to the list.
    ManualClock clock;
    std::vector<std::pair<quint64, Key>> started;
    InlineRenderQueue queue;

    explicit Queue(InlineRenderQueue::Limits limits = {})
        : queue(clock, [this](quint64 ticket, const Key& key) { started.emplace_back(ticket, key); }, limits)
    {
    }
    // Answers the rendering started last, so at least one has to have been started.
    void finishLast(const QImage& image) { queue.finish(started.back().first, image); }
};

TEST(InlineRenderQueue, RequestsWaitForThePageAndOneRenderingServesAllCallersOfAKey)
{
    Queue q;
    std::vector<QString> answers;
    // Makes a callback that records the caller's name with `+` for an image and `-` for a null
    // one.
    const auto note = [&](const QString& who) { return [&answers, who](const QImage& image) { answers.push_back(who + (image.isNull() ? "-" : "+")); }; };
    q.queue.request(diagram(1), note(QStringLiteral("a1")));
    q.queue.request(diagram(2), note(QStringLiteral("b")));
    q.queue.request(diagram(1), note(QStringLiteral("a2")));
    EXPECT_TRUE(q.started.empty());

    q.queue.setReady(true);
    ASSERT_EQ(q.started.size(), 1u);
    EXPECT_EQ(q.started[0].second, diagram(1));
    q.finishLast(picture());
    EXPECT_EQ(answers, (std::vector<QString>{"a1+", "a2+"}));
    // One at a time, in request order.
    ASSERT_EQ(q.started.size(), 2u);
    EXPECT_EQ(q.started[1].second, diagram(2));
    // A failure is not cached: asking again renders again.
    q.finishLast(QImage());
    EXPECT_EQ(answers.back(), QStringLiteral("b-"));
    EXPECT_FALSE(q.queue.cached(diagram(2)));
    q.queue.request(diagram(2), note(QStringLiteral("b")));
    EXPECT_EQ(q.started.size(), 3u);

    // The cached one answers at once and the light and dark keys are apart.
    q.queue.request(diagram(1), note(QStringLiteral("a3")));
    // Answered while the second rendering of `diagram(2)` is still open: a cached image does not
    // wait for the queue.
    EXPECT_EQ(answers.back(), QStringLiteral("a3+"));
    EXPECT_FALSE(q.queue.cached(diagram(1, true)));
}

TEST(InlineRenderQueue, AHangingRenderingTimesOutAndTheQueueGoesOn)
{
    Queue q({.timeout = 10s});
    q.queue.setReady(true);
    QImage first = picture();
    bool firstAnswered = false;
    q.queue.request(diagram(1), [&](const QImage& image) {
        firstAnswered = true;
        first = image;
    });
    q.queue.request(diagram(2), [](const QImage&) {});
    q.clock.advance(9999ms);
    EXPECT_FALSE(firstAnswered);
    // The tenth second is complete here: 9999 ms plus 1 ms. The first caller gets a null image and
    // the second rendering starts in the same step.
    q.clock.advance(1ms);
    EXPECT_TRUE(firstAnswered);
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(q.started.size(), 2u);
    // The late answer to the rendering given up is not taken for the one running now.
    q.queue.finish(q.started[0].first, picture());
    EXPECT_FALSE(q.queue.cached(diagram(1)));
    // Still busy, because the second rendering has its own ticket and has not been answered.
    EXPECT_TRUE(q.queue.isBusy());
}

TEST(InlineRenderQueue, AFailedPageLoadAnswersEveryoneWithNothing)
{
    Queue q;
    int nothing = 0;
    q.queue.request(diagram(1), [&](const QImage& image) { nothing += image.isNull(); });
    q.queue.request(diagram(2), [&](const QImage& image) { nothing += image.isNull(); });
    q.queue.failAll();
    EXPECT_EQ(nothing, 2);
    // The failed requests are gone from the queue, so a page that becomes ready later has nothing
    // to start.
    q.queue.setReady(true);
    EXPECT_TRUE(q.started.empty());
}

TEST(InlineRenderQueue, TheOldestStoredGoFirstPastTheCountOrTheBytes)
{
    Queue byCount;
    byCount.queue.setReady(true);
    // One more than the 200 images kept by default, so storing the last pushes out `diagram(1)`.
    for (int n = 1; n <= 201; ++n) {
        byCount.queue.request(diagram(n), [](const QImage&) {});
        byCount.finishLast(picture());
    }
    EXPECT_EQ(byCount.queue.cacheCount(), 200);
    EXPECT_FALSE(byCount.queue.cached(diagram(1)));
    EXPECT_TRUE(byCount.queue.cached(diagram(2)));
    byCount.queue.request(diagram(1), [](const QImage&) {});
    EXPECT_EQ(byCount.started.back().second, diagram(1));

    // 100 by 100 pixels of 4 bytes make 40,000 bytes, so the limit is 120,000 and of the five
    // images the last three stay.
    const qsizetype oneImage = picture(100, 100).sizeInBytes();
    Queue byBytes({.bytes = 3 * oneImage});
    byBytes.queue.setReady(true);
    for (int n = 1; n <= 5; ++n) {
        byBytes.queue.request(diagram(n), [](const QImage&) {});
        byBytes.finishLast(picture(100, 100));
        EXPECT_LE(byBytes.queue.cacheBytes(), 3 * oneImage);
    }
    EXPECT_EQ(byBytes.queue.cacheCount(), 3);
    EXPECT_TRUE(byBytes.queue.cached(diagram(5)));
}

// The real page: waits on the event loop for the answer.
QImage renderNow(InlineRenderService& service, const Key& key)
{
    QImage result;
    QEventLoop loop;
    bool answered = false;
    service.render(key, [&](const QImage& image) {
        result = image;
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    // A callback may run before `render` returns, and quitting a loop that has not started does
    // nothing; `exec` would then wait for the timer's full minute.
    if (!answered) loop.exec();
    return result;
}

bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

TEST(InlineRenderService, RendersDiagramsAndFormulas)
{
    InlineRenderService service(EventLoopClock::instance(), {.timeout = 60s});
    service.setScale(1);
    for (const Key& key : {Key{InlineRenderer::Kind::Mermaid, QStringLiteral("graph TD\nA[Start]-->B[End]"), false},
                           Key{InlineRenderer::Kind::Math, QStringLiteral("E = mc^2 + \\frac{a}{b}"), true}}) {
        const QImage image = renderNow(service, key);
        ASSERT_FALSE(image.isNull()) << key.source.toStdString();
        EXPECT_GT(image.width(), 20);
        EXPECT_GT(image.height(), 10);
        EXPECT_TRUE(hasInk(image));
        EXPECT_TRUE(service.cached(key));
    }
}

TEST(InlineRenderService, GivesUpOnARenderingThatNeverSettles)
{
    ManualClock clock;
    InlineRenderService service(clock, {.timeout = 1500ms});
    // The page loads on the first request.
    service.render({InlineRenderer::Kind::Math, QStringLiteral("y"), false}, [](const QImage&) {});
    ASSERT_TRUE(service.page());
    QEventLoop loop;
    QObject::connect(service.page(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    // The wait is skipped when the page is ready already, since its signal would not come again.
    if (!service.queue().isReady()) loop.exec();
    ASSERT_TRUE(service.queue().isReady());
    clock.advance(1500ms);  // the first rendering, asked before the page could answer
    // Replaces the page's renderer with one that does nothing, so the next request gets no answer
    // and only the timeout can end it.
    service.page()->runJavaScript(QStringLiteral("window.Inline.render = () => {};"));

    std::optional<QImage> hung;
    service.render({InlineRenderer::Kind::Math, QStringLiteral("x"), false}, [&](const QImage& image) { hung = image; });
    // The page runs scripts in order: once a later one has answered, the rendering has begun.
    QEventLoop begun;
    service.page()->runJavaScript(QStringLiteral("0"), [&](const QVariant&) { begun.quit(); });
    QTimer::singleShot(60'000, &begun, &QEventLoop::quit);
    begun.exec();
    clock.advance(1499ms);
    EXPECT_FALSE(hung);
    clock.advance(1ms);
    ASSERT_TRUE(hung);
    EXPECT_TRUE(hung->isNull());
    EXPECT_FALSE(service.queue().isBusy());
}

}  // namespace
}  // namespace agendo::ui
