#include "repo/scan/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace agendo::scan {
namespace {

// Each thread's results are its own, so more threads keep paying off; the
// disk cache and the allocator's arenas are shared past eight anyway.
constexpr std::size_t max_threads = 8;

// Set on the threads of a spread while they work.
thread_local bool inside_spread = false;

}  // namespace

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t per_thread)
{
    std::size_t threads = inside_spread ? 1 : (count + per_thread - 1) / per_thread;
    if (threads > 1) {
        // Asking costs the reading of a file in /sys; the walks ask for every folder.
        static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        threads = std::min({max_threads, cores, threads});
    }
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    const auto run = [&] {
        const bool outside = !std::exchange(inside_spread, true);
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(failure_mutex);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
        if (outside) inside_spread = false;
    };
    // The caller starts one helper, which starts the others and works as they
    // do: starting a thread took the caller some 90 microseconds (12 spreads
    // of 8 threads, a tenth of a new repo object's first refresh), and the
    // caller meanwhile takes its own share of the work.
    const auto start_and_run = [&] {
        std::vector<std::jthread> helpers;
        try {
            for (std::size_t t = 2; t < threads; ++t) helpers.emplace_back(run);
        } catch (const std::system_error&) {
            // Fewer threads do the same work: each takes the next call left.
        }
        run();
    };
    {
        std::jthread starter;
        try {
            starter = std::jthread(start_and_run);
        } catch (const std::system_error&) {
            // No thread to be had: the caller does it all.
        }
        run();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace agendo::scan
