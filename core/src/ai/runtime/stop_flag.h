// The cooperative stop flag of the assistant's runs: set by the user's Stop,
// cleared when the next run starts, and read by whatever a run is waiting on.
// Every wait that can take long either waits on the flag itself (`wait_for`)
// or registers a wake-up hook (`on_stop`) that interrupts it, so a stop never
// waits for a time-out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace agendo::ai {

class StopFlag {
public:
    StopFlag() = default;
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;

    // Sets the flag, wakes every `wait_for` and runs every registered hook on
    // the calling thread. The flag stays set until `reset`.
    void request_stop();
    void reset();
    bool stop_requested() const { return stopped_.load(std::memory_order_acquire); }

    // Waits until `delay` has passed or the flag is set; true when it is set
    // (at once when it already was).
    bool wait_for(std::chrono::steady_clock::duration delay) const;

    // Keeps `wake` registered while it lives: `request_stop` calls it, with
    // the flag's lock held, so a hook must not call back into the flag and
    // the destructor waits for a hook that is running. Must not outlive the flag.
    class Hook {
    public:
        Hook(Hook&& other) noexcept : flag_(other.flag_), id_(other.id_) { other.flag_ = nullptr; }
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;
        Hook& operator=(Hook&&) = delete;
        ~Hook();

    private:
        friend class StopFlag;
        Hook(const StopFlag* flag, std::uint64_t id) : flag_(flag), id_(id) {}
        const StopFlag* flag_;
        std::uint64_t id_;
    };
    [[nodiscard]] Hook on_stop(std::function<void()> wake) const;

private:
    std::atomic<bool> stopped_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::map<std::uint64_t, std::function<void()>> hooks_;
    mutable std::uint64_t next_hook_ = 0;
};

}  // namespace agendo::ai
