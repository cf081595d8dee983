/*
 * Blocks a thread until a core future is ready. pollUntilReady stores a promise in a handle map
 * and passes its handle to the core as callback data; futureContinuationCallback removes it and
 * sets the result, which wakes the waiting thread.
 */
#include "bridge/core_call_async.h"

#include "bridge/handle_map.h"

#include <cstdio>
#include <future>
#include <memory>

namespace agendo::ui {
namespace {

using Continuation = std::shared_ptr<std::promise<std::int8_t>>;

HandleMap<Continuation>& continuationHandleMap()
{
    // Never destroyed: a callback may come from a core thread at exit.
    static auto* map = new HandleMap<Continuation>;
    return *map;
}

}  // namespace

QThreadPool& asyncCallPool()
{
    static auto* pool = new QThreadPool;
    return *pool;
}

extern "C" void futureContinuationCallback(std::uint64_t data, std::int8_t pollResult)
{
    // Removal makes a repeated handle find nothing, as setting a promise twice would throw.
    std::optional<Continuation> continuation = continuationHandleMap().tryRemove(data);
    if (!continuation) {
        std::printf("futureContinuationCallback: invalid handle\n");
        std::fflush(stdout);
        return;
    }
    (*continuation)->set_value(pollResult);
}

void pollUntilReady(std::uint64_t future, FuturePollFunction poll)
{
    for (;;) {
        // A promise can be set only once, so each round needs a new one.
        auto continuation = std::make_shared<std::promise<std::int8_t>>();
        std::future<std::int8_t> resumed = continuation->get_future();
        poll(future, futureContinuationCallback, continuationHandleMap().insert(continuation));
        if (resumed.get() == 0) return;
    }
}

}  // namespace agendo::ui
