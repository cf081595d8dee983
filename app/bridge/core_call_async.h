// Driving the future of an asynchronous entry point: start the call, poll
// until the core answers "ready", take the result (or the error) and free the
// future exactly once. The driver blocks its thread between polls, so it runs
// on a pool thread, never the main thread; callers get a QFuture.
#pragma once

#include "agendo_core.h"
#include "bridge/core_call.h"

#include <QFuture>
#include <QFutureInterface>
#include <QThreadPool>

#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace agendo::ui {

using FuturePollFunction = void (*)(std::uint64_t handle, FutureContinuationCallback callback, std::uint64_t data);
using FutureFreeFunction = void (*)(std::uint64_t handle);

// The C callback given to every poll: resumes the continuation stored under
// `data` with the poll result.
extern "C" void futureContinuationCallback(std::uint64_t data, std::int8_t pollResult);

// Polls `future` until the core answers 0 (ready).
void pollUntilReady(std::uint64_t future, FuturePollFunction poll);

// `start` lowers the arguments and calls the entry point, returning the
// future's handle; `complete` takes the raw result under a status; `lift`
// turns it into the value. Returns the value or throws.
template <class Start, class Complete, class Lift>
auto makeCoreCallAsync(Start&& start, FuturePollFunction poll, Complete&& complete, FutureFreeFunction free,
                       Lift&& lift, ErrorHandler errorHandler)
{
    ensureAgendoCoreInitialized();
    const std::uint64_t future = start();
    struct FreeOnce {
        std::uint64_t future;
        FutureFreeFunction free;
        ~FreeOnce() { free(future); }
    } freeOnce{future, free};
    pollUntilReady(future, poll);
    auto take = [&](CallStatus* status) { return complete(future, status); };
    if constexpr (std::is_void_v<std::invoke_result_t<decltype(take)&, CallStatus*>>) {
        makeCoreCall(take, errorHandler);
    } else {
        return lift(makeCoreCall(take, errorHandler));
    }
}

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_release(void* address);
extern "C" void __tsan_acquire(void* address);
#endif

// Qt's pool hands a job to its thread under Qt's own futex, which
// ThreadSanitizer cannot see (Qt is not built with it): without these marks
// what the caller wrote before starting a job looked raced by the job.
inline void markHandOver([[maybe_unused]] void* at)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(at);
#endif
}

inline void markTakenOver([[maybe_unused]] void* at)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(at);
#endif
}

// The pool the drivers wait on: never destroyed, and unlike Qt's global pool
// not tied to the life of a QCoreApplication.
QThreadPool& asyncCallPool();

// Runs `body` on the pool; its value or exception ends up in the QFuture.
template <class Body>
auto runOffMainThread(Body body) -> QFuture<std::invoke_result_t<Body&>>
{
    using Value = std::invoke_result_t<Body&>;
    QFutureInterface<Value> promise;
    // A future's waits go through its pool, by default Qt's global one, which
    // is gone for good once a QCoreApplication has ended: a wait then crashed.
    promise.setThreadPool(&asyncCallPool());
    promise.reportStarted();
    QFuture<Value> future = promise.future();
    markHandOver(&asyncCallPool());
    asyncCallPool().start([promise, body = std::move(body)]() mutable {
        markTakenOver(&asyncCallPool());
        try {
            if constexpr (std::is_void_v<Value>) {
                body();
            } else {
                promise.reportResult(body());
            }
        } catch (...) {
            promise.reportException(std::current_exception());
        }
        promise.reportFinished();
    });
    return future;
}

}  // namespace agendo::ui
