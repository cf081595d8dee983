/*
 * Ends blocked waits on a stop, through the flag's own condition variable and through registered
 * hooks, all guarded by one mutex.
 */
#include "ai/runtime/stop_flag.h"

namespace agendo::ai {

void StopFlag::request_stop()
{
    // Storing under the lock keeps a `wait_for` that has just checked the flag from missing the
    // notification.
    std::lock_guard lock(mutex_);
    stopped_.store(true, std::memory_order_release);
    changed_.notify_all();
    for (const auto& [id, wake] : hooks_) wake();
}

void StopFlag::reset()
{
    std::lock_guard lock(mutex_);
    stopped_.store(false, std::memory_order_release);
}

bool StopFlag::wait_for(std::chrono::steady_clock::duration delay) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, delay, [this] { return stop_requested(); });
}

// Registering on a flag already set doesn't call `wake`; the caller must check `stop_requested`
// itself.
StopFlag::Hook StopFlag::on_stop(std::function<void()> wake) const
{
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_hook_++;
    hooks_.emplace(id, std::move(wake));
    return Hook(this, id);
}

StopFlag::Hook::~Hook()
{
    // A moved-from hook has nothing to unregister.
    if (flag_ == nullptr) return;
    std::lock_guard lock(flag_->mutex_);
    flag_->hooks_.erase(id_);
}

}  // namespace agendo::ai
