/*
 * Runs each asynchronous call on a worker thread and lets the application follow it through an
 * integer handle. The first poll queues the call; when it ends, the worker stores the outcome and
 * then wakes the callback that a poll left behind. Two separate locks guard a future, one for the
 * call and its outcome, one for the callback, and neither is taken while the other is held. The
 * handle and the queued job each hold a reference, so a future freed in mid-call lives until its
 * worker is done with it.
 */
#include "bridge/future.h"

#include "bridge/byte_buffer.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace agendo::bridge {

// The background runtime of asynchronous calls: created on first use and kept
// for the life of the process. Two workers, so a stalled network call doesn't
// hold up the next one.
class AsyncRuntime {
public:
    static AsyncRuntime& shared()
    {
        // Never destroyed: its workers may still be inside a call at exit.
        static AsyncRuntime* runtime = new AsyncRuntime;
        // Initialising a function-local static is thread-safe, so first polls on two threads still
        // share one runtime.
        return *runtime;
    }

    void submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken worker doesn't run straight into a
        // held mutex.
        ready_.notify_one();
    }

private:
    AsyncRuntime()
    {
        // The workers may enter `run()` before this constructor returns, which works because the
        // members are initialised before its body starts.
        for (int i = 0; i < 2; ++i) {
            std::thread worker([this] { run(); });
            // Has to come before `detach()`, after which the thread object no longer has a native
            // handle.
            pthread_setname_np(worker.native_handle(), "agendo-async");
            worker.detach();
        }
    }

    void run()
    {
        for (;;) {
            // Declared inside the loop so that the job and the future it references are dropped
            // before the next wait; an idle worker would otherwise keep the last future alive.
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs without the lock, so the other worker can take jobs meanwhile. An exception
            // leaving the job would terminate the process.
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

namespace {

struct Outcome {
    CallStatus status{};
    FutureValue value;
};

// The outcome still holds the old pointers afterwards, so it must not be released or handed out
// again.
void release(Outcome& outcome)
{
    if (auto* buffer = std::get_if<ByteBuffer>(&outcome.value)) buffer_free(*buffer);
    buffer_free(outcome.status.errorBuf);
}

}  // namespace

class Future : public std::enable_shared_from_this<Future> {
public:
    explicit Future(std::function<FutureValue(CallStatus*)> call) : call_(std::move(call)) {}
    explicit Future(Outcome outcome) : stage_(Stage::Finished), outcome_(std::move(outcome)) {}
    ~Future()
    {
        // In any other stage the buffers either don't exist yet or already belong to someone else.
        if (stage_ == Stage::Finished) release(outcome_);
    }

    void poll(FutureCallback callback, std::uint64_t data)
    {
        // The lock is dropped again before `step()`, so a cancel can still slip in between; the
        // switch below checks for it once more.
        if (cancelled()) return callback(data, future_ready);
        if (!step()) return callback(data, future_ready);
        std::lock_guard lock(scheduler_mutex_);
        switch (scheduler_) {
        case Scheduler::Empty:
            scheduler_ = Scheduler::Set;
            callback_ = callback;
            data_ = data;
            return;
        // Reached when the call ends between `step()` and the lock above: `wake()` found no
        // callback and left `Waked`. Storing the callback now would leave it waiting for a wake
        // that has already happened.
        case Scheduler::Waked: scheduler_ = Scheduler::Empty; return callback(data, future_maybe_ready);
        case Scheduler::Cancelled: return callback(data, future_ready);
        case Scheduler::Set:
            // Only one callback can wait, so the earlier one is answered before it is replaced.
            callback_(data_, future_ready);
            callback_ = callback;
            data_ = data;
            return;
        }
    }

    void cancel()
    {
        std::lock_guard lock(scheduler_mutex_);
        if (scheduler_ == Scheduler::Set) callback_(data_, future_ready);
        // No transition leads out of `Cancelled`, so later polls answer 0 at once. The call itself
        // isn't interrupted, and a result already stored can still be taken with `complete()`.
        scheduler_ = Scheduler::Cancelled;
    }

    FutureValue complete(CallStatus* status)
    {
        std::lock_guard lock(operation_mutex_);
        if (stage_ != Stage::Finished) {
            // A call still running finds this stage in `finish()` and releases its own outcome;
            // one not yet started never will be.
            stage_ = Stage::Empty;
            *status = CallStatus{CALL_STATUS_CANCELLED, {}};
            return NoValue{};
        }
        // Ownership of the buffers passes to the caller here: with the stage at `Empty`, neither
        // the destructor nor `empty()` releases them, and a second complete reports cancelled.
        stage_ = Stage::Empty;
        // On success `status` isn't written, so the caller has to pass it in already set to
        // success.
        if (outcome_.status.code == CALL_STATUS_SUCCESS) return outcome_.value;
        *status = outcome_.status;
        return NoValue{};
    }

    void empty()
    {
        std::lock_guard lock(operation_mutex_);
        if (stage_ == Stage::Finished) release(outcome_);
        stage_ = Stage::Empty;
        // Drops whatever an unstarted call has captured; for a started one it was moved into the
        // job.
        call_ = nullptr;
    }

private:
    enum class Stage { NotStarted, Running, Finished, Empty };
    enum class Scheduler { Empty, Waked, Set, Cancelled };

    bool cancelled()
    {
        std::lock_guard lock(scheduler_mutex_);
        return scheduler_ == Scheduler::Cancelled;
    }

    // Starts the call on the first poll; true while it is still running.
    bool step()
    {
        std::lock_guard lock(operation_mutex_);
        if (stage_ == Stage::NotStarted) {
            stage_ = Stage::Running;
            // The captured `self` keeps the future alive without its handle. However fast the call
            // is, `finish()` has to wait for the lock held here, so the first poll always sees it
            // running.
            AsyncRuntime::shared().submit([self = shared_from_this(), call = std::move(call_)]() mutable {
                Outcome outcome;
                outcome.value = call(&outcome.status);
                self->finish(std::move(outcome));
            });
        }
        return stage_ == Stage::Running;
    }

    void finish(Outcome outcome)
    {
        {
            std::lock_guard lock(operation_mutex_);
            // Completed or freed meanwhile: nobody takes the result any more.
            if (stage_ != Stage::Running) return release(outcome);
            outcome_ = std::move(outcome);
            stage_ = Stage::Finished;
        }
        // Called with the operation lock released and the outcome stored, so a poll prompted by
        // this callback finds the future finished.
        wake();
    }

    void wake()
    {
        std::lock_guard lock(scheduler_mutex_);
        switch (scheduler_) {
        // The state is reset first because each stored callback is called once.
        case Scheduler::Set: scheduler_ = Scheduler::Empty; return callback_(data_, future_maybe_ready);
        case Scheduler::Empty: scheduler_ = Scheduler::Waked; return;
        case Scheduler::Waked:
        case Scheduler::Cancelled: return;
        }
    }

    std::mutex operation_mutex_;
    Stage stage_ = Stage::NotStarted;
    std::function<FutureValue(CallStatus*)> call_;
    Outcome outcome_;

    std::mutex scheduler_mutex_;
    Scheduler scheduler_ = Scheduler::Empty;
    FutureCallback callback_ = nullptr;
    std::uint64_t data_ = 0;
};

namespace {

// A handle is the address of a heap cell holding the handle's reference.
using Cell = std::shared_ptr<Future>;

std::uint64_t to_handle(std::shared_ptr<Future> future)
{
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(new Cell(std::move(future))));
}

Future& from_handle(std::uint64_t handle)
{
    // Nothing is checked: the handle must come from `to_handle` and not have been freed.
    return **reinterpret_cast<Cell*>(std::uintptr_t(handle));
}

}  // namespace

std::uint64_t make_future(std::function<FutureValue(CallStatus*)> call)
{
    return to_handle(std::make_shared<Future>(std::move(call)));
}

std::uint64_t make_failed_future(std::exception_ptr failure)
{
    Outcome outcome;
    report_panic(&outcome.status, failure);
    // Born finished, the future answers its first poll with 0 and never reaches the runtime.
    return to_handle(std::make_shared<Future>(std::move(outcome)));
}

void future_poll(std::uint64_t handle, FutureCallback callback, std::uint64_t data)
{
    from_handle(handle).poll(callback, data);
}

void future_cancel(std::uint64_t handle)
{
    from_handle(handle).cancel();
}

FutureValue future_complete(std::uint64_t handle, CallStatus* status)
{
    return from_handle(handle).complete(status);
}

void future_free(std::uint64_t handle)
{
    // The cancel comes first to answer a waiting callback, then the result or the unstarted call
    // is dropped, and the cell goes last because both steps reach the future through it.
    auto* cell = reinterpret_cast<Cell*>(std::uintptr_t(handle));
    (*cell)->cancel();
    (*cell)->empty();
    delete cell;
}

}  // namespace agendo::bridge
