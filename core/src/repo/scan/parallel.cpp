#include "repo/scan/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace agendo::scan {
namespace {

// Reading and parsing a small item file takes some 10 µs; starting a thread
// about 30 µs. Past four threads the disk cache and the allocator are shared anyway.
constexpr std::size_t max_threads = 4;
constexpr std::size_t items_per_thread = 64;

}  // namespace

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work)
{
    std::size_t threads = (count + items_per_thread - 1) / items_per_thread;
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
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(failure_mutex);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
        run();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace agendo::scan
