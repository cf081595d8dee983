#include "repo/scan/parallel.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace agendo::scan {
namespace {

// Each thread's results are its own, so more threads keep paying off; the
// disk cache and the allocator's arenas are shared past eight anyway.
constexpr std::size_t max_threads = 8;

// Set on the threads of a spread while they work.
thread_local bool inside_spread = false;

// One spread: its calls are claimed one by one by its caller and the helpers that join it.
struct Spread {
    const std::function<void(std::size_t)>* work;
    std::size_t count;
    std::size_t helpers_wanted;
    std::size_t helpers_joined = 0;  // under the pool's lock
    std::atomic<std::size_t> next{0};
    // Helpers between joining and leaving; the caller returns once none is left.
    std::atomic<std::size_t> busy{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;

    // A helper counts itself busy before it claims: once its caller finds no
    // call left and none busy, no helper touches `work` again.
    void run()
    {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                (*work)(i);
            } catch (...) {
                const std::lock_guard lock(failure_mutex);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    }
};

// Threads started once and kept for the process: on a busy machine starting
// a thread costs more than many a spread's work. Never freed, so that a
// spread in a static's destructor or at exit finds it whole; its threads wait
// for work until the process ends.
class Pool {
public:
    explicit Pool(std::size_t helpers)
    {
        for (std::size_t t = 0; t < helpers; ++t) std::thread([this] { serve(); }).detach();
    }

    void offer(const std::shared_ptr<Spread>& spread)
    {
        {
            const std::lock_guard lock(mutex_);
            waiting_.push_back(spread);
        }
        if (spread->helpers_wanted == 1) ready_.notify_one();
        else ready_.notify_all();
    }

    // The spread's caller ran out of calls: no helper joins it from now on.
    void withdraw(const std::shared_ptr<Spread>& spread)
    {
        const std::lock_guard lock(mutex_);
        std::erase(waiting_, spread);
    }

private:
    void serve()
    {
        inside_spread = true;
        for (;;) {
            std::shared_ptr<Spread> spread;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !waiting_.empty(); });
                spread = waiting_.front();
                if (++spread->helpers_joined == spread->helpers_wanted) waiting_.pop_front();
                ++spread->busy;
            }
            spread->run();
            if (--spread->busy == 0) spread->busy.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<Spread>> waiting_;
};

std::size_t cores()
{
    // Asking costs the reading of a file in /sys; the walks spread for every folder.
    static const std::size_t count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

// Started at the first spread. A forked child has none of its parent's
// threads: it starts its own.
std::atomic<Pool*> pool{nullptr};
std::once_flag fork_handler_set;

Pool& the_pool()
{
    if (Pool* started = pool.load(std::memory_order_acquire)) return *started;
    static std::mutex starting;
    const std::lock_guard lock(starting);
    std::call_once(fork_handler_set, [] {
        ::pthread_atfork(nullptr, nullptr, [] { pool.store(nullptr, std::memory_order_relaxed); });
    });
    if (!pool.load(std::memory_order_relaxed)) {
        pool.store(new Pool(std::min(max_threads, cores()) - 1), std::memory_order_release);
    }
    return *pool.load(std::memory_order_relaxed);
}

}  // namespace

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t per_thread)
{
    std::size_t threads = inside_spread ? 1 : (count + per_thread - 1) / per_thread;
    if (threads > 1) threads = std::min({max_threads, cores(), threads});
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    const auto spread = std::make_shared<Spread>();
    spread->work = &work;
    spread->count = count;
    spread->helpers_wanted = threads - 1;
    Pool& helpers = the_pool();
    helpers.offer(spread);
    inside_spread = true;
    spread->run();
    inside_spread = false;
    helpers.withdraw(spread);
    for (std::size_t busy = spread->busy.load(); busy != 0; busy = spread->busy.load()) spread->busy.wait(busy);
    if (spread->failure) std::rethrow_exception(spread->failure);
}

}  // namespace agendo::scan
