#include "ai/runtime/executor.h"

#include <pthread.h>

#include <atomic>
#include <stdexcept>

namespace agendo::ai {

struct Timer::State {
    std::function<void()> task;
    std::atomic<bool> claimed{false};  // taken by whoever comes first: the worker or `cancel`
};

bool Timer::cancel()
{
    if (!state_) return false;
    return !state_->claimed.exchange(true);
}

Executor::Executor(const std::string& thread_name)
{
    // pthread names hold 15 bytes and a terminator; a longer one is refused with ERANGE.
    if (thread_name.size() > 15) throw std::invalid_argument("thread name longer than 15 bytes: " + thread_name);
    try {
        for (std::size_t i = 0; i < worker_count; ++i) {
            workers_.emplace_back([this] { work(); });
            ::pthread_setname_np(workers_.back().native_handle(), thread_name.c_str());
        }
    } catch (...) {
        shut_down();
        throw;
    }
}

Executor::~Executor() { shut_down(); }

void Executor::shut_down()
{
    {
        std::lock_guard lock(mutex_);
        shutting_down_ = true;
        ready_.clear();
        timers_.clear();
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        // A task that drops the last owner of its own runtime can't wait for itself.
        if (worker.get_id() == std::this_thread::get_id()) worker.detach();
        else if (worker.joinable()) worker.join();
    }
    workers_.clear();
}

void Executor::spawn(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (shutting_down_) return;
        ready_.push_back(std::move(task));
    }
    wake_.notify_one();
}

Timer Executor::schedule_after(std::chrono::steady_clock::duration delay, std::function<void()> task)
{
    auto state = std::make_shared<Timer::State>();
    state->task = std::move(task);
    {
        std::lock_guard lock(mutex_);
        if (!shutting_down_) timers_.emplace(std::chrono::steady_clock::now() + delay, state);
    }
    // A new earliest deadline must shorten a worker's sleep.
    wake_.notify_all();
    return Timer(state);
}

void Executor::work()
{
    std::unique_lock lock(mutex_);
    while (!shutting_down_) {
        const auto now = std::chrono::steady_clock::now();
        if (!timers_.empty() && timers_.begin()->first <= now) {
            std::shared_ptr<Timer::State> timer = std::move(timers_.begin()->second);
            timers_.erase(timers_.begin());
            if (timer->claimed.exchange(true)) continue;
            lock.unlock();
            timer->task();
            lock.lock();
        } else if (!ready_.empty()) {
            std::function<void()> task = std::move(ready_.front());
            ready_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        } else if (!timers_.empty()) {
            // A copy: another worker may erase the entry while this one sleeps.
            const auto deadline = timers_.begin()->first;
            wake_.wait_until(lock, deadline);
        } else {
            wake_.wait(lock);
        }
    }
}

}  // namespace agendo::ai
